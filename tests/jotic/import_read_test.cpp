// Reading job tickets: the node search, the syntax attribute, judging values
// against the profile, the one-to-one mapping, refused and hostile files,
// and several files in one import.
#include <libxml/parser.h>

#include "JoticFixtures.h"

namespace {

using namespace jotictest;

// Nodes point into their document, so the fixture keeps each parsed document alive until the test
// is over and frees them together. Tests can then hold nodes from several documents without
// freeing anything themselves.
class ImportRead : public JoticTest {
 protected:
  xmlDocPtr parse(const std::string& text) {
    // The path is a temporary that lives until the end of this statement, long enough for the
    // call. A failed parse gives NULL, which is recorded like a document and skipped when freeing;
    // callers assert on it before using it.
    xmlDocPtr doc = JOTICImportReadDocument(file("doc.xml", text).c_str());
    docs_.push_back(doc);
    return doc;
  }
  void TearDown() override {
    for (xmlDocPtr doc : docs_)
      if (doc) xmlFreeDoc(doc);
    JoticTest::TearDown();
  }
  std::vector<xmlDocPtr> docs_;
};

// The line number tells elements of the same name apart: the document below has three named b, and
// only the line shows which of them the search returned.
std::string nameOf(xmlNodePtr node) {
  return node ? reinterpret_cast<const char*>(node->name) + std::string("#") +
                    std::to_string(xmlGetLineNo(node))
              : "none";
}

TEST_F(ImportRead, NodeSearchIsDepthFirstAndRelativeToTheList) {
  // Lines: 1 root, 2 a, 3 b (in a), 4 c, 5 comment, 6 b, 7 a, 8 b (in a), 9 d.
  xmlDocPtr doc = parse(
      "<root>\n<a>\n<b>1</b>\n<c/>\n<!-- b -->\n</a>\n<b>2</b>\n<a>\n<b>3</b>\n</a>\n<d> </d>\n</root>");
  ASSERT_NE(doc, nullptr);
  xmlNodePtr root = xmlDocGetRootElement(doc);
  struct Case {
    xmlNodePtr from;
    const char* path;
    std::string found;
  } cases[] = {
      {root, ".root", "root#1"},
      {root, ".root.a.b", "b#3"},   // the first in document order
      {root, ".root.b", "b#7"},     // a direct child only
      {root->children, ".b", "b#7"},  // starting past white space and the first a
      {root->children, ".a.c", "c#4"},
      {root, ".root.a.d", "none"},
      {root, ".root.a.b.x", "none"},
      {root, ".a", "none"},  // paths start at the list given
      {root->children, "", "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(nameOf(JOTICImportGetNode(c.from, c.path)), c.found) << c.path;
  // An empty list is a normal outcome for an element without children, so it has to answer NULL
  // and not crash.
  EXPECT_EQ(JOTICImportGetNode(nullptr, ".root"), nullptr);
}

// Several ticket syntaxes share one profile syntax: keyword, mimeMediaType and enum are all judged
// as Keyword, and name, uri and text as Name. The comparison is case-sensitive, so "Keyword" with
// a capital is unknown, just as a collection or a missing attribute is.
TEST_F(ImportRead, TheSyntaxAttributeNamesTheProfileSyntax) {
  xmlDocPtr doc = parse(
      "<r><a syntax=\"keyword\"/><a syntax=\"mimeMediaType\"/><a syntax=\"enum\"/><a syntax=\"integer\"/>"
      "<a syntax=\"name\"/><a syntax=\"uri\"/><a syntax=\"text\"/><a syntax=\"collection\"/><a syntax=\"Keyword\"/>"
      "<a/></r>");
  ASSERT_NE(doc, nullptr);
  std::vector<std::string> expected = {"Keyword", "Keyword", "Keyword", "Number",      "Name",
                                       "Name",    "Name",    "--Unknown--", "--Unknown--", "--Unknown--"};
  // The elements are written without white space between them; a text node would be a sibling too
  // and would shift the index against the expected list.
  size_t i = 0;
  for (xmlNodePtr n = xmlDocGetRootElement(doc)->children; n; n = n->next, ++i)
    EXPECT_EQ(producttest::utf8(JOTICImportGetNodeSyntax(n)), expected[i]) << i;
  // Without this, a loop that ended early would pass with part of the list unchecked.
  EXPECT_EQ(i, expected.size());
}

// A keyword is found by the text used in tickets and answered by its profile ID: "two" gives
// "Two", while the ID itself is refused as input. Number limits are inclusive, so -5 and 50 pass
// and -6 and 51 do not. The name length counts characters, not bytes: "éé" takes four bytes in
// UTF-8 but fits a limit of 3, while "abd" fails on a letter outside the set.
TEST_F(ImportRead, ValuesAreJudgedAgainstTheSyntax) {
  useProfile(profile({{"F", featureBody("F", "<key>Keyword</key><dict>" + keyword("One", false, "one") +
                                                 keyword("Two", false, "two") +
                                                 "</dict><key>Number</key><dict><key>Minimum</key><integer>-5"
                                                 "</integer><key>Maximum</key><integer>50</integer></dict>"
                                                 "<key>Name</key><dict><key>CharacterSet</key><string>abcé</string>"
                                                 "<key>Length</key><integer>3</integer></dict>")}}));
  NimboFeature feature = NimboGetFeature(CFSTR("F"));
  ASSERT_NE(feature, nullptr);
  struct Case {
    const char* syntax;
    const char* text;  // NULL: an empty element
    const char* expected;  // the value as text; NULL: none
  } cases[] = {
      {"Keyword", "two", "Two"},       {"Keyword", "Two", nullptr},     {"Keyword", "three", nullptr},
      {"Number", "50", "50"},          {"Number", "-5", "-5"},          {"Number", "51", nullptr},
      {"Number", "-6", nullptr},       {"Number", "4a", nullptr},       {"Number", " 4", nullptr},
      {"Number", "99999999999", nullptr}, {"Number", "", nullptr},      {"Number", "-", nullptr},
      {"Name", "abc", "abc"},          {"Name", "éé", "éé"},            {"Name", "abcd", nullptr},
      {"Name", "abd", nullptr},        {"Name", nullptr, nullptr},      {"--Unknown--", "one", nullptr},
  };
  for (const Case& c : cases) {
    // An empty element and one with no text are the same ticket, and neither may give a value, not
    // even an empty name.
    std::string text = c.text ? c.text : "";
    xmlDocPtr doc = parse("<e>" + text + "</e>");
    ASSERT_NE(doc, nullptr);
    CFStringRef syntax = cfstr(c.syntax);
    // The value comes back as a reference the caller owns, or NULL when the text is refused, hence
    // the release at the end of the loop. Its type follows the syntax, a string or a number, so
    // both are turned into text for one comparison.
    CFTypeRef value = JOTICImportNodeValue(xmlDocGetRootElement(doc), syntax, NimboGetFeatureSyntax(feature, syntax));
    CFRelease(syntax);
    std::string got = "none";
    if (value && CFGetTypeID(value) == CFStringGetTypeID()) got = producttest::utf8(static_cast<CFStringRef>(value));
    if (value && CFGetTypeID(value) == CFNumberGetTypeID()) {
      SInt32 n = 0;
      CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &n);
      got = std::to_string(n);
    }
    EXPECT_EQ(got, c.expected ? c.expected : "none") << c.syntax << " " << text;
    if (value) CFRelease(value);
  }
}

TEST_F(ImportRead, ASyntaxThatCanChangeIsJudgedAsItIsNow) {
  // What the import keeps about the profile's syntaxes must not outlive a
  // change to a dictionary that takes changes.
  xmlDocPtr doc = parse("<e>7</e>");
  ASSERT_NE(doc, nullptr);
  CFMutableDictionaryRef syntax =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  // Each call judges the same node against the same dictionary object, so only the contents of the
  // dictionary can change the answer. -1 stands for a refused value.
  auto judged = [&] {
    CFTypeRef value = JOTICImportNodeValue(xmlDocGetRootElement(doc), CFSTR("Number"), syntax);
    SInt32 n = -1;
    if (value) CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &n);
    if (value) CFRelease(value);
    return n;
  };
  // The maxima go down and up again so that a remembered limit shows: with the 10 of the first
  // round still in use, 7 would be accepted in the second, where the limit is 5. The last round
  // puts the value exactly on the limit.
  for (SInt32 maximum : {10, 5, 7}) {
    WriteTicketValue(syntax, CFSTR("Maximum"), maximum);
    EXPECT_EQ(judged(), maximum >= 7 ? 7 : -1) << maximum;
  }
  CFRelease(syntax);
}

// The ends of the range are accepted and the next number on either side is refused. 4294967296 is
// 2 to the power of 32 and would become 0 if its upper bits were simply dropped, so overflow has
// to be seen while parsing. A plus sign, a fraction or trailing text refuses the whole string.
TEST_F(ImportRead, IntegersAreThirtyTwoBitsWithOverflowSeen) {
  struct Case {
    const char* text;
    bool ok;
    SInt32 value;
  } cases[] = {{"0", true, 0},           {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
               {"2147483648", false, 0}, {"-2147483649", false, 0},      {"4294967296", false, 0},
               {"12x", false, 0},        {"+1", false, 0},               {"1.5", false, 0}};
  for (const Case& c : cases) {
    // The start value differs from each expected one, so a success that stored nothing is noticed.
    // After a refusal the variable is not looked at.
    SInt32 v = -1;
    EXPECT_EQ(JOTICImportParseInteger(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// Three small features cover the combinations: one with keywords and short names, one whose
// keywords can also arrive as names, and one with only numbers. "High" and "Std" are the default
// keywords and 9 is the default number, so these values in a result mean that the ticket's own
// value was not used.
class OneToOne : public ImportRead {
 protected:
  void SetUp() override {
    ImportRead::SetUp();
    useProfile(profile({
        {"Plain", featureBody("Plain", "<key>Keyword</key><dict>" + keyword("Low", false, "low") +
                                           keyword("High", true, "high") + keyword("Unmapped", false, "odd") +
                                           "</dict><key>Name</key><dict><key>Length</key><integer>8</integer></dict>")},
        {"Named", featureBody("Named",
                              "<key>Keyword</key><dict>" + keyword("Std", true, "standard") +
                                  keyword("Adobe", false, "Adobe RGB", true) + keyword("Plain", false, "plain") +
                                  "</dict><key>Name</key><dict><key>Length</key><integer>20</integer></dict>",
                              "<key>JOTIC</key><true/><key>KeywordsUseNameSyntax</key><true/>")},
        {"Counted", featureBody("Counted", "<key>Number</key><dict><key>Default</key><integer>9</integer>"
                                           "<key>Minimum</key><integer>1</integer></dict>")},
    }));
  }
  // Runs the mapping on <x syntax=...>text</x> and answers whether the
  // file's value was used.
  bool run(const char* feature, const std::string& element) {
    // The wrapper gives the element a parent, whose children are the sibling list that the path
    // ".x" starts from.
    xmlDocPtr doc = parse("<r>" + element + "</r>");
    CFDictionaryRemoveAllValues(settings_);
    // The context only points at the document and the settings; both belong to the fixture and
    // outlast the call.
    _JOTICImportFeatureContext context{doc, xmlDocGetRootElement(doc)->children, settings_};
    CFStringRef id = cfstr(feature);
    // The row with a null ID ends the table. "Unmapped" is in the profile but has no row here,
    // which makes it possible to test a keyword that is valid and yet has nothing to store.
    static const _JOTICKeywordMap map[] = {{CFSTR("Low"), 1}, {CFSTR("High"), 2}, {CFSTR("Std"), 3},
                                           {CFSTR("Adobe"), 6}, {CFSTR("Plain"), 7}, {nullptr, 0}};
    // The three keys name the syntax a value was stored under, so the caller can see the path
    // taken as well as the value.
    bool used = JOTICImportFeatureOneToOne(NimboGetFeature(id), &context, ".x", CFSTR("kw"), map, CFSTR("num"),
                                           CFSTR("name"));
    CFRelease(id);
    return used;
  }
};

// The answer tells whether the ticket's value was accepted, not whether something was stored:
// "odd" is accepted and stores nothing, while "nope" is refused and stores the default 2. "Adobe
// RGB" arrives as a name but stands for a keyword and so lands under kw as 6. "My Profile" is
// short enough for the 20 characters of that feature and is still refused, because there a name
// must match such a keyword.
TEST_F(OneToOne, EachSyntaxStoresUnderItsKeyAndFallsBackToTheDefault) {
  struct Case {
    const char* feature;
    std::string element;
    bool used;
    std::optional<SInt32> kw, num;
    std::optional<std::string> name;
  } cases[] = {
      {"Plain", el("x", "keyword", "low"), true, 1, {}, {}},
      {"Plain", el("x", "keyword", "odd"), true, {}, {}, {}},  // an ID without a row stores nothing
      {"Plain", el("x", "keyword", "nope"), false, 2, {}, {}},  // refused: the default keyword
      {"Plain", el("x", "name", "a name"), true, {}, {}, "a name"},
      {"Plain", el("x", "name", "too long a name"), false, 2, {}, {}},
      {"Plain", el("x", "integer", "3"), false, 2, {}, {}},  // no number syntax
      {"Plain", "<y syntax=\"keyword\">low</y>", false, 2, {}, {}},
      {"Plain", "<x syntax=\"keyword\"></x>", false, 2, {}, {}},  // an empty element counts as missing
      {"Counted", el("x", "integer", "4"), true, {}, 4, {}},
      {"Counted", el("x", "integer", "0"), false, {}, 9, {}},
      {"Named", el("x", "name", "Adobe RGB"), true, 6, {}, {}},  // a name standing for a keyword
      {"Named", el("x", "name", "plain"), false, 3, {}, {}},     // that keyword takes no name syntax
      {"Named", el("x", "name", "My Profile"), false, 3, {}, {}},
      {"Named", el("x", "keyword", "plain"), true, 7, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.feature) + " " + c.element);
    EXPECT_EQ(run(c.feature, c.element), c.used);
    EXPECT_EQ(num(settings_, "kw"), c.kw);
    EXPECT_EQ(num(settings_, "num"), c.num);
    EXPECT_EQ(str(settings_, "name"), c.name);
  }
}

class ImportFiles : public JoticTest {
 protected:
  void SetUp() override {
    JoticTest::SetUp();
    useProductProfile();
    // A key that no ticket sets shows both things the tests need: a refused file leaves it alone,
    // and so does a successful import, which adds to the settings without clearing them.
    WriteTicketValue(settings_, CFSTR("already"), 5);
  }
  // The count matters as much as the value, since defaults written before a file was refused would
  // appear as extra keys.
  void expectUnchanged() {
    EXPECT_EQ(CFDictionaryGetCount(settings_), 1);
    EXPECT_EQ(num(settings_, "already"), 5);
  }
};

TEST_F(ImportFiles, FilesThatAreNoJobTicketsAreRefusedAndChangeNothing) {
  // Each entity repeats the one before ten times: a is 10 characters, b 100, c 1,000 and d 10,000,
  // so the message would come to 30,000. That is far below the parser's limit for one text, so the
  // refusal has to come from the entities and not from the size.
  const std::string bomb =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE jotic [\n<!ENTITY a \"aaaaaaaaaa\">\n"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n]>\n<jotic><job-template-attributes>"
      "<job-sheet-message syntax=\"text\">&d;&d;&d;</job-sheet-message></job-template-attributes></jotic>";
  const std::string external = "<?xml version=\"1.0\"?>\n<!DOCTYPE jotic [\n<!ENTITY x SYSTEM \"file:///etc/passwd\">\n"
                               "]>\n<jotic><job-template-attributes><job-sheet-message syntax=\"text\">&x;"
                               "</job-sheet-message></job-template-attributes></jotic>";
  const std::string externalDTD =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE jotic SYSTEM \"http://127.0.0.1:1/jotic.dtd\">\n"
      "<jotic><job-template-attributes><sides syntax=\"keyword\">one-sided</sides></job-template-attributes></jotic>";
  // The size in the last row, 10u << 20, is 10,485,760 bytes and so just over the limit named
  // there. A message that is merely longer than its feature allows costs only that value, as the
  // next test shows; here the whole file is refused.
  struct Case {
    const char* what;
    std::string text;
    OSStatus status;
  } cases[] = {
      {"not well-formed", "<jotic><job-template-attributes>", kJOTICImportUnreadableErr},
      {"not XML", "sides=one-sided", kJOTICImportUnreadableErr},
      {"another root", "<plist><job-template-attributes>" + el("sides", "keyword", "one-sided") +
                           "</job-template-attributes></plist>",
       kJOTICImportUnreadableErr},
      {"an expansion bomb", bomb, kJOTICImportUnreadableErr},
      {"an external entity", external, kJOTICImportUnreadableErr},
      // libxml2 takes no text node beyond 10 000 000 bytes.
      {"a 10 MB text", jotic(el("job-sheet-message", "text", std::string(10u << 20, 'x'))), kJOTICImportUnreadableErr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(import(c.text), c.status) << c.what;
    expectUnchanged();
  }
  // A file that cannot be opened is reported like one that cannot be parsed, while a missing path
  // is an error of the caller and has a status of its own.
  EXPECT_EQ(JOTICImportFileAtPath((dir_.path() / "missing.jotic").c_str(), settings_), kJOTICImportUnreadableErr);
  expectUnchanged();
  EXPECT_EQ(JOTICImportFileAtPath(nullptr, settings_), paramErr);
  // A DTD named by the file is never fetched: the file reads as any other.
  EXPECT_EQ(import(externalDTD), noErr);
  EXPECT_EQ(num(settings_, "com.orvel.print.FinishingDuplex"), 1);
}

TEST_F(ImportFiles, HostileValuesAreRefusedOneByOne) {
  // The ticket is well-formed, so the import succeeds and each bad value is dropped by itself.
  // Among the inserts, 4294967297 is 2 to the power of 32 plus 1 and would turn into page 1 if cut
  // to 32 bits, and the other insert has a quantity of 0.
  ASSERT_EQ(import(jotic(el("job-sheet-message", "text", std::string(1001, 'x')) +
                         el("adjust-bw-darkness-value", "integer", "99999999999999999999") +
                         set("pages-per-subset", el("value", "integer", "0")) +
                         set("page-overrides", value(set("pages", col("value", el("lower-bound", "integer", "9") +
                                                                                 el("upper-bound", "integer", "4"),
                                                                       "rangeOfInteger"))) +
                                                value(set("pages", col("value", el("lower-bound", "integer", "-3") +
                                                                                 el("upper-bound", "integer", "4"),
                                                                       "rangeOfInteger"))) +
                                                value(set("pages", col("value", el("lower-bound", "integer", "2") +
                                                                                 el("upper-bound", "integer", "2"),
                                                                       "rangeOfInteger")))) +
                         set("insert-sheet", value(el("insert-after-page-number", "integer", "4294967297") +
                                                   el("insert-count", "integer", "1")) +
                                                 value(el("insert-after-page-number", "integer", "3") +
                                                       el("insert-count", "integer", "0"))) +
                         col("media-col", el("media-order-count", "integer", "-4") +
                                              el("media-type", "name", "tabs") +
                                              col("media-size", el("x-dimension", "integer", "-21000") +
                                                                    el("y-dimension", "integer", "29700"))))),
            noErr);
  // A text longer than any message: the sheet message keeps its default.
  EXPECT_EQ(str(settings_, "com.orvel.print.JobNotesSheetMessage"), "");
  EXPECT_EQ(num(settings_, "com.orvel.print.LightenDarken"), kUnset);
  // A count of 0 must not switch the subsets on either, so both keys have to be absent.
  EXPECT_FALSE(num(settings_, "com.orvel.print.FinishingOffsetPagesPerSubset"));
  EXPECT_FALSE(num(settings_, "com.orvel.print.FinishingOffsetEnableSubset"));
  auto exceptions = static_cast<CFArrayRef>(at(settings_, "com.orvel.print.SpecialPages.ExceptionList"));
  ASSERT_NE(exceptions, nullptr);
  // The range 9 to 4 runs backwards and -3 to 4 starts below the first page. A range of one page,
  // 2 to 2, is valid and must survive between its refused neighbours.
  ASSERT_EQ(CFArrayGetCount(exceptions), 1);  // only 2 to 2
  auto page = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(exceptions, 0));
  EXPECT_EQ(num(page, "StartPage"), 2);
  EXPECT_EQ(num(page, "EndPage"), 2);
  auto inserts = static_cast<CFArrayRef>(at(settings_, "com.orvel.print.SpecialPages.InsertList"));
  // The list exists even when each of its entries was refused; an empty list and a missing one are
  // different results.
  ASSERT_NE(inserts, nullptr);
  EXPECT_EQ(CFArrayGetCount(inserts), 0);
  // The name is still a usable custom type, 7. A positive order count would have made it 6 with a
  // Modulus, but -4 is ignored.
  EXPECT_EQ(num(settings_, "com.orvel.print.JobLevelStock/Type"), 7);
  EXPECT_FALSE(num(settings_, "com.orvel.print.JobLevelStock/Modulus"));
  // One bad dimension spoils the whole size: the valid 29700 is not kept by itself, and no Width
  // is stored.
  EXPECT_EQ(num(settings_, "com.orvel.print.JobLevelStock/Size"), kUnset);
  EXPECT_FALSE(num(settings_, "com.orvel.print.JobLevelStock/Width"));
}

TEST_F(ImportFiles, TheSecondFileDecidesWhatItSets) {
  ASSERT_EQ(import(jotic(el("sides", "keyword", "two-sided-long-edge") + el("anti-aliasing", "keyword", "standard") +
                         col("media-col", el("media-color", "keyword", "blue"))),
                   "one.jotic"),
            noErr);
  // Each import writes a full set of features and not only those its file mentions. Keys the first
  // file set are therefore overwritten, by the second file's value or by a default.
  ASSERT_EQ(import(jotic(el("sides", "keyword", "two-sided-short-edge") +
                         col("media-col", el("media-grain", "keyword", "x-grain"))),
                   "two.jotic"),
            noErr);
  EXPECT_EQ(num(settings_, "com.orvel.print.FinishingDuplex"), 3);
  // The second file lacks anti-aliasing: its default stands.
  EXPECT_EQ(num(settings_, "com.orvel.print.Antialiasing"), kUnset);
  // The second file's stock replaces the first's.
  EXPECT_FALSE(num(settings_, "com.orvel.print.JobLevelStock/Color"));
  // The stock is replaced as a whole dictionary and not merged key by key; otherwise the blue of
  // the first file would be combined with the grain of the second into a paper neither file asked
  // for.
  EXPECT_EQ(num(settings_, "com.orvel.print.JobLevelStock/kGrain"), 2);
  EXPECT_EQ(num(settings_, "already"), 5);
}

// A root element alone is a valid ticket. Simple features then store their defaults, which may be
// kUnset, a number or an empty text, while grouped settings are left out completely.
TEST_F(ImportFiles, AFileWithoutJobAttributesStoresTheDefaults) {
  ASSERT_EQ(import("<jotic version=\"1.0\"/>"), noErr);
  EXPECT_EQ(num(settings_, "com.orvel.print.FinishingDuplex"), kUnset);
  EXPECT_EQ(num(settings_, "com.orvel.print.OutputOrder"), 1);
  EXPECT_EQ(str(settings_, "com.orvel.print.JobNotesJobName"), "");
  // Nothing the file does not say about a dictionary, the finishing or the
  // offset.
  for (const char* key : {"com.orvel.print.JobLevelStock", "com.orvel.print.JobType",
                          "com.orvel.print.BackgroundFormsOptions", "com.orvel.print.ImageShiftOptionsJob",
                          "com.orvel.print.FullColorOptions", "com.orvel.print.HighlightColorOptionsJob",
                          "com.orvel.print.FinishingOptions", "com.orvel.print.FinishingOffset",
                          "com.orvel.print.Resolution", "com.orvel.print.SpecialPages.FrontCover"})
    EXPECT_EQ(at(settings_, key), nullptr) << key;
  auto exceptions = static_cast<CFArrayRef>(at(settings_, "com.orvel.print.SpecialPages.ExceptionList"));
  // The page lists differ from the dictionaries above: they are stored even when empty, which also
  // clears the special pages of a file imported earlier.
  ASSERT_NE(exceptions, nullptr);
  EXPECT_EQ(CFArrayGetCount(exceptions), 0);
}

}  // namespace
