// The Named Paper dialog in My Paper List, driven by the robot: the columns
// after the stored preferences, the cells, search, sorting, the counter,
// the in-use and unsupported marks, the button states, the lasting column
// widths and last used row, the editor commands under both name policies,
// Delete, resizing, and the preferences and custom-name dialogs.
#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <optional>

#include "stock/NamedPaperCustomNameDialog.h"
#include "stock/NamedPaperDialogCommands.h"
#include "stock/NamedPaperFixtures.h"
#include "stock/JobPages.h"
#include "stock/JobPagesPanel.h"
#include "stock/StockLibraryPreferencesDialog.h"
#include "stock/StockMenuCommands.h"

namespace {

using namespace stocktest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Targets in the editor window, whose steps each test hands to run() under
// kNamedPaperEditorWindow, apart from the steps of the dialog itself.
const robot::Target kEditorOK{'VPDE', 1};
const robot::Target kEditorName{'VPDE', 22060};
const robot::Target kEditorComment{'VPDE', 22062};

class NamedPaperDialog : public NamedPaperTest {};

// The status column's picture of each row, by the row's name.
std::map<std::string, IconRef> iconsByName(WindowRef window) {
  std::map<std::string, IconRef> icons;
  // Names and pictures are read from the same rows, so index i pairs them. If two rows share a
  // name, the later row's picture replaces the earlier one.
  const auto names = NamedPaperTest::column(window, 1);
  const auto pictures = robot::tableIcons(robot::findControl(window, kNPList));
  // Without pictures the map stays empty, and a later icons[name] then yields null. Tests that
  // compare icons therefore also check that the icon is not null.
  for (size_t i = 0; pictures && i < names.size(); ++i) icons[names[i]] = (*pictures)[i][0];
  return icons;
}

// ---- Columns ------------------------------------------------------------------------

TEST_F(NamedPaperDialog, ColumnsFollowThePreferencesArray) {
  // One stored state of the preferences and the headers that the next opening must show.
  struct Case {
    const char* what;
    std::optional<size_t> count;  // nullopt: no array stored
    std::vector<bool> flags;
    std::vector<std::string> headers;
  };
  // The status and name columns, which every case shows, followed by the eleven columns that the
  // preferences can switch on.
  const std::vector<std::string> all = {"",           "Named Paper",  "Paper Size",   "Paper Color", "Paper Type",
                                        "Punched",    "Paper Weight", "Sides Coated", "Coating Type",
                                        "Uncoated Finish", "Grain",    "Description",  "Comment"};
  // The array may have 11 or 15 entries: both lengths must be read, and the entries beyond the
  // eleventh add no column.
  const std::vector<Case> cases = {
      {"no array: the window's own columns", std::nullopt, {}, {"", "Named Paper"}},
      {"11 entries, all true", 11, {}, all},
      {"15 entries: size, weight and comment", 15,
       onlyColumns({kStockLibraryShowSize, kStockLibraryShowWeight, kStockLibraryShowComment}),
       {"", "Named Paper", "Paper Size", "Paper Weight", "Comment"}},
      {"15 entries: none", 15, onlyColumns({}), {"", "Named Paper"}},
  };
  addPaper(paper("Bond"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The preferences have to be in place before run(), because each case opens the dialog afresh.
    if (c.count)
      storePreferences(*c.count, c.flags);
    else
      WriteStockLibraryFileValue(kStockLibraryPreferencesKey, nullptr);
    // Declared inside the loop, so a script that stops early cannot pass with the headers of the
    // case before.
    std::vector<std::string> headers;
    run(robot::Steps().call("read the headers", [&](WindowRef w) { headers = headersOf(w); }).click(kNPClose));
    EXPECT_EQ(status_, noErr);
    EXPECT_EQ(headers, c.headers);
  }
}

// ---- Cells, search, sorting, counter ----------------------------------------------------

class NamedPaperCells : public NamedPaperDialog {
 protected:
  // Five papers that each show a different kind of cell. They are added with Plain last, after
  // Poster and Request Only, so that name order differs from the order of adding.
  void SetUp() override {
    NamedPaperDialog::SetUp();
    // After the name come size, colour and weight: 4, 1, 90 is what the Bond row shows as A4,
    // White and 90.
    Stock bond = paper("Bond", 4, 1, 90);
    bond.setComment(CFSTR("Shelf 3, recycled"));
    bond.setDescription(CFSTR("Letterhead"));
    addPaper(bond);
    // 175 is a weight without a menu row, so its cell carries the unit, "175 gsm", where Bond's
    // cell is just "90".
    Stock heavy = paper("Heavy Card", 18, 10, 175);
    // The custom colour text takes precedence over colour code 10: the cell reads Sand.
    heavy.setCustomColor(CFSTR("Sand"));
    heavy.setSidesCoated(3);
    heavy.setCoatingType(4);
    addPaper(heavy);
    // The size code says custom, and the real measures follow in hundredths of a millimetre: 20000
    // by 30000 is 200 by 300 mm. The sort test needs this width to fall between A5 and A4.
    Stock custom = paper("Poster", kStockSizeCustom, kUnset, 1);
    custom.setWidth(20000);
    custom.setLength(30000);
    addPaper(custom);
    // Has real size, colour and weight values although its cells hide them. Search and sorting
    // still work on these values, which the tests below rely on.
    Stock byName = paper("Request Only", 4, 2, 120);
    byName.setCustomNameOnly(true);
    byName.setComment(CFSTR("Ask the print room"));
    addPaper(byName);
    addPaper(paper("Plain"));  // every attribute unset
    // Five optional columns, so each row has seven cells with the status and the name in front.
    storePreferences(15, onlyColumns({kStockLibraryShowSize, kStockLibraryShowColor, kStockLibraryShowWeight,
                                      kStockLibraryShowCoatingType, kStockLibraryShowComment}));
  }
};

// No header is clicked, so this also pins the order of a fresh opening: by name, with Plain before
// Poster although it was added after it.
TEST_F(NamedPaperCells, CellTextsSortedByName) {
  Rows rows;
  run(robot::Steps()
          .call("read the rows", [&](WindowRef w) { rows = rowsOf(w); })
          .snapshot(pictureFile("NamedPaper"))
          .click(kNPClose));
  // status, name, size, colour, weight, coating type, comment
  EXPECT_THAT(rows, ElementsAre(ElementsAre("", "Bond", "A4 (210 x 297 mm)", "White", "90", "Gloss",
                                            "Shelf 3, recycled"),
                                ElementsAre("", "Heavy Card", "A5 (148 x 210 mm)", "Sand", "175 gsm", "Satin", ""),
                                ElementsAre("", "Plain", "Printer Default", "Printer Default", "Printer Default",
                                            "Gloss", ""),
                                ElementsAre("", "Poster", "Custom", "Printer Default", "Custom...", "Gloss", ""),
                                ElementsAre("", "Request Only", "", "", "", "", "Ask the print room")));
}

// A search text must match the start of one of a paper's texts, in any letter case. It is not
// limited to names, nor to what the cells display.
TEST_F(NamedPaperCells, SearchFindsTextsThatBeginWithIt) {
  struct Case {
    const char* typed;
    std::vector<std::string> names;
  };
  // Matching is by beginning only: "shelf" finds Bond through its comment "Shelf 3, recycled",
  // while "recycled" finds nothing. "blue" finds Request Only although its colour cell does not
  // show the colour.
  const std::vector<Case> cases = {
      {"bo", {"Bond"}},
      {"sat", {"Heavy Card"}},           // the coating type's text
      {"recycled", {}},                  // only inside a comment
      {"shelf", {"Bond"}},               // the start of a comment
      {"blue", {"Request Only"}},        // a name-only paper by its colour
      {"175 gsm", {"Heavy Card"}},       // a weight without a menu row
      {"", {"Bond", "Heavy Card", "Plain", "Poster", "Request Only"}},
  };
  robot::Steps steps;
  // Sized before the steps are built, because they store into it by index only later, when run()
  // plays them.
  std::vector<std::vector<std::string>> seen(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    // The index is captured by value, since the loop has ended by the time the step runs. The
    // results are captured by reference so that they arrive in the vector checked below.
    steps.type(kNPSearch, cases[i].typed).call("read the names", [&seen, i](WindowRef w) { seen[i] = column(w, 1); });
  }
  // Narrows the list to Bond again first. The five names read afterwards can then only come from
  // the cancel part clearing the search.
  steps.type(kNPSearch, "bo").click(kNPSearch, kControlSearchFieldCancelPart);
  std::vector<std::string> afterCancel;
  steps.call("after cancel", [&](WindowRef w) { afterCancel = column(w, 1); }).click(kNPClose);
  run(std::move(steps));
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(seen[i], cases[i].names) << cases[i].typed;
  EXPECT_EQ(afterCancel.size(), 5u);
}

// The first click on a header sorts ascending and the second reverses. The counter steps then show
// that a plain click selects one row and a click with true adds a row to the selection.
TEST_F(NamedPaperCells, SortBySizeThenCounter) {
  std::vector<std::string> bySize, reversed;
  run(robot::Steps()
          .expectText(kNPCounter, "0 Selected/5 Items")
          .clickHeader(kNPList, "Paper Size")
          .call("by size", [&](WindowRef w) { bySize = column(w, 1); })
          .clickHeader(kNPList, "Paper Size")
          .call("reversed", [&](WindowRef w) { reversed = column(w, 1); })
          .clickRow(kNPList, "Bond")
          .expectText(kNPCounter, "1 Selected/5 Items")
          .clickRow(kNPList, "Plain", true)
          .expectText(kNPCounter, "2 Selected/5 Items")
          .click(kNPClose));
  // Unset first, then by width: A5 148, custom 200, A4 210 (two, by name).
  EXPECT_THAT(bySize, ElementsAre("Plain", "Heavy Card", "Poster", "Bond", "Request Only"));
  // Request Only ends the ascending order, as the later name of the two A4 papers. Coming first
  // here shows that the reversal also turns round papers of equal width.
  EXPECT_EQ(reversed.front(), "Request Only");
}

// ---- Marks and buttons --------------------------------------------------------------------

TEST_F(NamedPaperDialog, MarksAndButtonStates) {
  // The same stock goes into the library and, through jobUses() below, into the job. That match is
  // what earns the row its in-use mark.
  const Stock inUse = paper("Job Paper", 4, 1, 90);
  addPaper(inUse);
  addPaper(paper("Plain"));
  Stock rough = paper("Rough");
  rough.setFinish(4);  // semi-rough: the editor cannot show it
  addPaper(rough);
  // The status is stored with the entry itself, unlike Rough, whose mark follows from its finish
  // value. The two get different icons, and only Imported may still be used through the button.
  addPaper(paper("Imported"), nullptr, kStockLibraryStatusUnsupportedAttributes);
  jobUses(inUse);
  // Up to two rows to select and the button states that must follow; nullptr means no click.
  struct Case {
    const char* rows[2];
    bool newOn, copyOn, editOn, deleteOn, useOn;
  };
  // Copy, Edit and Use In Job need exactly one selected row, while Delete accepts several and New
  // needs none. An in-use paper can be copied and deleted but neither edited nor used again. The
  // case without clicks has to stay first, because later cases leave rows selected.
  const std::vector<Case> cases = {
      {{nullptr, nullptr}, true, false, false, false, false},
      {{"Plain", nullptr}, true, true, true, true, true},
      {{"Job Paper", nullptr}, true, true, false, true, false},
      {{"Rough", nullptr}, true, true, false, true, false},
      {{"Imported", nullptr}, true, true, false, true, true},
      {{"Plain", "Rough"}, true, false, false, true, false},
  };
  robot::Steps steps;
  std::map<std::string, IconRef> icons;
  steps.call("status icons", [&](WindowRef w) { icons = iconsByName(w); });
  // Left unset when a cell has no tag, so the checks at the end can tell a missing tag from a
  // wrong one.
  std::optional<std::string> unsupportedTag, summaryTag;
  steps.call("help tags", [&](WindowRef w) {
    ControlRef list = robot::findControl(w, kNPList);
    const auto names = column(w, 1);
    // Rows are looked up by name rather than by a fixed index, so the check does not depend on the
    // sort order.
    const size_t rough = std::find(names.begin(), names.end(), "Rough") - names.begin();
    const size_t plain = std::find(names.begin(), names.end(), "Plain") - names.begin();
    // Column 0 holds the mark, whose tag explains why the paper is unsupported. Column 1 holds the
    // name, whose tag sums up the paper.
    if (auto tag = robot::cellHelpTag(list, rough, 0)) unsupportedTag = *tag;
    if (auto tag = robot::cellHelpTag(list, plain, 1)) summaryTag = *tag;
  });
  for (const Case& c : cases) {
    // A plain click replaces the selection of the previous case; only the second click extends it.
    if (c.rows[0]) steps.clickRow(kNPList, c.rows[0]);
    if (c.rows[1]) steps.clickRow(kNPList, c.rows[1], true);
    steps.expectEnabled(kNPNew, c.newOn)
        .expectEnabled(kNPCopy, c.copyOn)
        .expectEnabled(kNPEdit, c.editOn)
        .expectEnabled(kNPDelete, c.deleteOn)
        .expectEnabled(kNPUse, c.useOn);
  }
  steps.snapshot(pictureFile("NamedPaper-marks")).click(kNPClose);
  run(std::move(steps));
  // Keyed by paper name, with the picture file that each row's status should show.
  const std::map<std::string, const char*> expectedIcons = {{"Job Paper", "NamedPaper_InUse.icns"},
                                                            {"Plain", "NamedPaper_Blank.icns"},
                                                            {"Rough", "NamedPaper_Unsupported.icns"},
                                                            {"Imported", "NamedPaper_Info.icns"}};
  for (const auto& [name, file] : expectedIcons) {
    shelltest::Owned<CFStringRef> fileName(shelltest::str(file));
    // Compares the references themselves, so it relies on the image manager handing out the same
    // IconRef for the same file name.
    EXPECT_EQ(icons[name], ImageImportManager::iconForFilename(fileName)) << name;
    // Two null icons would pass the comparison above, so a picture that failed to load or a row
    // that is missing is caught here.
    EXPECT_NE(icons[name], nullptr) << name;
  }
  EXPECT_EQ(unsupportedTag.value_or("(none)"), "This paper holds values the named-paper editor cannot show.");
  EXPECT_THAT(summaryTag.value_or(""), ::testing::HasSubstr("Plain"));

  // The in-use mark is in the file until the next opening with another job stock.
  std::string used;
  {
    // A second list object, built from the library file, shows what was really saved and not just
    // what the dialog held in memory.
    StockLibraryList reread;
    CFStringRef uuid = reread.findMatch(const_cast<Stock&>(inUse));
    // Has to stop the test here, because the next lines use the UUID as a dictionary key.
    ASSERT_NE(uuid, nullptr);
    StockLibrary entry(static_cast<CFDictionaryRef>(CFDictionaryGetValue(reread.stockList(), uuid)));
    EXPECT_EQ(entry.status(), kStockLibraryStatusInUse);
    used = text(uuid);
  }
  // With another stock in the job the next opening must clear the mark. Edit was off for Job Paper
  // in the table above and is expected to be on now.
  jobUses(paper("Other"));
  run(robot::Steps().clickRow(kNPList, "Job Paper").expectEnabled(kNPEdit).click(kNPClose));
}

// Covers, inserts and exception pages of the Special Pages panel mark their
// papers too.
TEST_F(NamedPaperDialog, MarksThePapersOfTheSpecialPages) {
  // The three marked papers differ in colour as well as in name, so each stands for one kind of
  // special page. Unused is the counter-example that must stay blank.
  const Stock coverPaper = paper("Cover Card", 4, 2, 150);
  const Stock insertPaper = paper("Tab Stock", 4, 3);
  const Stock exceptionPaper = paper("Colour Pages", 4, 4);
  for (const Stock& s : {coverPaper, insertPaper, exceptionPaper, paper("Unused")}) addPaper(s);
  // The braces zero the members that the test does not fill in.
  _SpecialPagesContext pages{};
  Cover back;
  back.stock() = coverPaper;
  pages.backCover = &back;
  InsertList inserts;
  Insert insert;
  insert.stock() = insertPaper;
  const void* insertPages[] = {&insert};
  // Null callbacks mean that the array neither retains nor releases its entries, as they are plain
  // C++ objects on the stack. They must therefore outlive both the array and the dialog run.
  shelltest::Owned<CFArrayRef> insertArray(CFArrayCreate(nullptr, insertPages, 1, nullptr));
  inserts.add(insertArray);
  pages.inserts = &inserts;
  ExceptionPageList exceptions;
  ExceptionPage exception;
  exception.stock() = exceptionPaper;
  const void* exceptionPages[] = {&exception};
  shelltest::Owned<CFArrayRef> exceptionArray(CFArrayCreate(nullptr, exceptionPages, 1, nullptr));
  exceptions.add(exceptionArray);
  pages.exceptions = &exceptions;
  // The dialog finds the special pages through this global, so it must be set before run().
  _specialPagesContext = &pages;
  std::map<std::string, IconRef> icons;
  run(robot::Steps()
          .call("status icons", [&](WindowRef w) { icons = iconsByName(w); })
          .click(kNPClose));
  // Reset before the first ASSERT, which could leave the function and let the global point at
  // destroyed locals in later tests.
  _specialPagesContext = nullptr;
  // Must not be null, or rows without any picture would compare equal to it.
  IconRef inUse = ImageImportManager::iconForFilename(CFSTR("NamedPaper_InUse.icns"));
  ASSERT_NE(inUse, nullptr);
  EXPECT_EQ(icons["Cover Card"], inUse);
  EXPECT_EQ(icons["Tab Stock"], inUse);
  EXPECT_EQ(icons["Colour Pages"], inUse);
  EXPECT_EQ(icons["Unused"], ImageImportManager::iconForFilename(CFSTR("NamedPaper_Blank.icns")));
}

// ---- Use In Job, the last row, the widths ---------------------------------------------------

TEST_F(NamedPaperDialog, UseInJobTakesThePaperAndRemembersRowAndWidths) {
  // Finish 4 makes this paper unsupported. It is needed at the end of the test, where a
  // double-click uses it although the button would be disabled.
  Stock rough = paper("Rough", 4, 2, 90);
  rough.setFinish(4);
  addPaper(rough);
  // addPaper() returns the UUID of the new entry, which is compared below with the stored row.
  const std::string plain = addPaper(paper("Plain", 18));
  storePreferences(15, onlyColumns({kStockLibraryShowSize}));

  Stock job;
  // Use In Job closes the dialog itself, so the script has no click on Close. The chosen paper is
  // returned in job.
  EXPECT_EQ(run(robot::Steps()
                    .call("widen the name column",
                          [](WindowRef w) {
                            // Sets the width on the list control directly, in place of dragging.
                            // 211 is the value to be found again, first in the file and then in
                            // the next opening.
                            SetDataBrowserTableViewNamedColumnWidth(robot::findControl(w, kNPList),
                                                                    kStockLibraryNameColumn, 211);
                          })
                    .clickRow(kNPList, "Plain")
                    .click(kNPUse),
                &job),
            kStockDialogOK);
  EXPECT_EQ(text(job.customName()), "Plain");
  EXPECT_EQ(job.size(), 18);
  // The last used row is kept as the UUID of the paper and not as a row number, so it stays right
  // when the list is sorted differently.
  auto selected = fileValue(kStockLibrarySelectedRowKey);
  ASSERT_TRUE(selected);
  EXPECT_EQ(text(static_cast<CFStringRef>(selected.get())), plain);
  // A dictionary from column to width. The size column was never resized but has an entry too, so
  // widths are saved for shown columns and not just for changed ones.
  auto widths = fileValue(kStockLibraryColumnWidthsKey);
  ASSERT_TRUE(widths);
  SInt16 width = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(widths.get()),
                                                                 CFSTR("NaMe"))),
                   kCFNumberSInt16Type, &width);
  EXPECT_EQ(width, 211);
  EXPECT_TRUE(CFDictionaryContainsKey(static_cast<CFDictionaryRef>(widths.get()), CFSTR("SiZe")));

  // Opening with a named stock reveals the stored row; the width is back.
  Stock named = paper("Rough");
  // Starts at 0, so the check for 211 fails if the script never reaches the reading step.
  UInt16 shownWidth = 0;
  run(robot::Steps()
          .call("read",
                [&](WindowRef w) {
                  GetDataBrowserTableViewNamedColumnWidth(robot::findControl(w, kNPList), kStockLibraryNameColumn,
                                                          &shownWidth);
                })
          .expectText(kNPCounter, "1 Selected/2 Items")
          .click(kNPClose),
      &named);
  EXPECT_EQ(shownWidth, 211);

  // A double-click uses even an unsupported paper, repaired for the job.
  Stock job2;
  // A double-click is not bound by the state of the Use In Job button, which is off for a paper
  // like this.
  EXPECT_EQ(run(robot::Steps().doubleClickRow(kNPList, "Rough"), &job2), kStockDialogOK);
  // The finish that cannot be shown is dropped, and the name goes with it, while the size is kept.
  // The job's stock is then no longer the library paper as stored.
  EXPECT_EQ(job2.finish(), kUnset);
  EXPECT_EQ(text(job2.customName()), "");
  EXPECT_EQ(job2.size(), 4);
}

// The job's stock is named Plain and the library has a Plain, yet no row may be selected. The
// selection on opening comes from the stored row, not from a match by name.
TEST_F(NamedPaperDialog, AStoredRowThatIsNotAUUIDSelectsNothing) {
  addPaper(paper("Plain"));
  for (const char* stored : {"not-a-uuid", "", "1234"}) {
    SCOPED_TRACE(stored);
    shelltest::Owned<CFStringRef> value(shelltest::str(stored));
    ASSERT_TRUE(WriteStockLibraryFileValue(kStockLibrarySelectedRowKey, value));
    Stock named = paper("Plain");
    run(robot::Steps().expectText(kNPCounter, "0 Selected/1 Items").click(kNPClose), &named);
  }
  // A number where the UUID belongs.
  shelltest::Owned<CFNumberRef> number(testsupport::number(7));
  // Checks the value's type: a CFNumber must be ignored as well, and not be treated as a string.
  ASSERT_TRUE(WriteStockLibraryFileValue(kStockLibrarySelectedRowKey, number));
  Stock named = paper("Plain");
  run(robot::Steps().expectText(kNPCounter, "0 Selected/1 Items").click(kNPClose), &named);
}

// ---- Editor commands --------------------------------------------------------------------------

TEST_F(NamedPaperDialog, NewUnderEachNamePolicy) {
  addPaper(paper("Bond", 4));
  // For each policy, how many papers remain after adding "bond" to a library with "Bond", and
  // which comments they carry.
  struct Case {
    bool allowDuplicates;
    size_t papers;
    std::vector<std::string> bondComments;  // of the papers named Bond, any case
  };
  // With duplicates allowed the library grows to 2 papers. With unique names "bond" counts as the
  // same name as "Bond", so the new paper takes the old one's place and 1 is left.
  for (const Case& c : {Case{true, 2, {"", "new"}}, Case{false, 1, {"new"}}}) {
    SCOPED_TRACE(c.allowDuplicates);
    storePreferences(15, onlyColumns({}, c.allowDuplicates));
    robot::Steps editor;
    // Only the unique policy asks about a taken name. The answer is set before the click on OK
    // that brings up the question.
    if (!c.allowDuplicates) editor.answer(robot::Button::Default, "");
    editor.type(kEditorName, "bond").type(kEditorComment, "new").click(kEditorOK);
    // The click on New opens the editor, and its own steps run there before the dialog's script
    // goes on to Close.
    run(robot::Steps().click(kNPNew).click(kNPClose), nullptr, {{kNamedPaperEditorWindow, std::move(editor)}});
    EXPECT_EQ(libraryCount(), c.papers);
    EXPECT_EQ(commentsOf("Bond"), c.bondComments);
    // Back to one Bond for the next case.
    delete _stockLibraryList;
    // The file has to go before the new list is built, because a StockLibraryList loads what the
    // file holds. The preferences live in that file too, which is why each round stores them
    // again.
    std::filesystem::remove(libraryFile());
    _stockLibraryList = new StockLibraryList();
    addPaper(paper("Bond", 4));
  }
}

TEST_F(NamedPaperDialog, CopyOpensWithTheCopyNameAndAddsANewPaper) {
  // The comment shows what Copy carries over: both papers end up with "original", and the counter
  // shows the new one selected.
  Stock bond = paper("Bond", 4);
  bond.setComment(CFSTR("original"));
  addPaper(bond);
  run(robot::Steps().clickRow(kNPList, "Bond").click(kNPCopy).expectText(kNPCounter, "1 Selected/2 Items").click(kNPClose),
      nullptr, {{kNamedPaperEditorWindow, robot::Steps().expectText(kEditorName, "Bond copy").click(kEditorOK)}});
  EXPECT_EQ(commentsOf("Bond"), std::vector<std::string>{"original"});
  EXPECT_EQ(commentsOf("Bond copy"), std::vector<std::string>{"original"});
}

// Two papers of one name from before names were kept unique: editing
// either changes that one, never the other.
TEST_F(NamedPaperDialog, EditUnderForceUniqueChangesTheEditedPaper) {
  // The two papers share a name and differ in their comment alone, so an edit that looked its
  // paper up by name could hit the wrong one.
  Stock first = paper("Bond");
  first.setComment(CFSTR("first"));
  Stock second = paper("Bond");
  second.setComment(CFSTR("second"));
  addPaper(first);
  addPaper(second);
  // The comment column is switched on because the script picks the rows by their comment, the name
  // being the same for both.
  storePreferences(15, onlyColumns({kStockLibraryShowComment}, false));
  for (const char* edited : {"first", "second"}) {
    SCOPED_TRACE(edited);
    // The second round runs on the result of the first: after "first edited" is saved, the row
    // "second" must still be found and changed.
    const std::string changed = std::string(edited) + " edited";
    run(robot::Steps().clickRow(kNPList, edited).click(kNPEdit).click(kNPClose), nullptr,
        {{kNamedPaperEditorWindow, robot::Steps().type(kEditorComment, changed).click(kEditorOK)}});
    const std::vector<std::string> comments = commentsOf("Bond");
    // Still two papers: saving under an unchanged name must not replace the namesake, even with
    // unique names in force.
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_TRUE(std::find(comments.begin(), comments.end(), changed) != comments.end());
  }
  EXPECT_EQ(commentsOf("Bond"), (std::vector<std::string>{"first edited", "second edited"}));
}

TEST_F(NamedPaperDialog, EditTakingAnotherPapersNameReplacesIt) {
  addPaper(paper("Bond"));
  // The comment tells which paper survives, since after the edit the name alone could belong to
  // either.
  Stock gloss = paper("Gloss");
  gloss.setComment(CFSTR("renamed"));
  addPaper(gloss);
  storePreferences(15, onlyColumns({}, false));
  // The default answer agrees to the replacement. The old Bond disappears, the renamed paper stays
  // selected, and the counter goes from two items to one.
  run(robot::Steps().clickRow(kNPList, "Gloss").click(kNPEdit).expectText(kNPCounter, "1 Selected/1 Items").click(kNPClose),
      nullptr,
      {{kNamedPaperEditorWindow,
        robot::Steps().answer(robot::Button::Default).type(kEditorName, "Bond").click(kEditorOK)}});
  EXPECT_EQ(libraryCount(), 1u);
  EXPECT_EQ(commentsOf("Bond"), std::vector<std::string>{"renamed"});
}

TEST_F(NamedPaperDialog, CancelledEditorAndDeleteWithoutQuestion) {
  // Four papers, so that deleting three at once leaves D as proof that only selected rows go.
  for (const char* name : {"A", "B", "C", "D"}) addPaper(paper(name));
  // The editor is left through its Cancel button after a new name was typed, so the row must still
  // be found as "A". The script holds no answer for Delete, which is expected to remove the three
  // papers at once.
  run(robot::Steps()
          .clickRow(kNPList, "A")
          .click(kNPEdit)
          .clickRow(kNPList, "A")
          .clickRow(kNPList, "B", true)
          .clickRow(kNPList, "C", true)
          .click(kNPDelete)
          .expectText(kNPCounter, "0 Selected/1 Items")
          .expectRow(kNPList, 1, {"", "D"})
          .click(kNPClose),
      nullptr, {{kNamedPaperEditorWindow, robot::Steps().type(kEditorName, "changed").click({'VPDE', 2})}});
  EXPECT_EQ(libraryCount(), 1u);
  EXPECT_EQ(commentsOf("D").size(), 1u);
}

// ---- Resizing -------------------------------------------------------------------------------

TEST_F(NamedPaperDialog, GrowingTheWindowMovesAndGrowsTheControls) {
  addPaper(paper("Plain"));
  // How far a control's origin moves and how much its size grows when the window grows by 40 both
  // ways.
  struct Moved {
    robot::Target control;
    float dx, dy, dw, dh;
  };
  // Use, Close and the counter follow the bottom right corner, the search field the right edge and
  // the lower left controls the bottom edge. The list takes up the growth, and the popup and
  // Refresh stay put. The notice is hidden here but must move all the same, so that it is in place
  // once shown.
  const std::vector<Moved> expected = {
      {kNPUse, 40, 40, 0, 0},       {kNPClose, 40, 40, 0, 0},  {kNPCounter, 40, 40, 0, 0},
      {kNPSearch, 40, 0, 0, 0},     {kNPNew, 0, 40, 0, 0},     {kNPCopy, 0, 40, 0, 0},
      {kNPEdit, 0, 40, 0, 0},       {kNPDelete, 0, 40, 0, 0},  {kNPPreferences, 0, 40, 0, 0},
      {npControl(kStockLibraryDecorationID), 0, 40, 0, 0}, {kNPNotice, 0, 40, 0, 0},
      {kNPList, 0, 0, 40, 40},      {kNPPopup, 0, 0, 0, 0},    {kNPRefresh, 0, 0, 0, 0},
  };
  std::vector<HIRect> before(expected.size()), after(expected.size());
  // Builds a step that fills the given vector. The vectors are captured by reference and already
  // sized, and they outlive the run() that plays the steps.
  auto frames = [&](std::vector<HIRect>& out) {
    return [&out, &expected](WindowRef w) {
      for (size_t i = 0; i < expected.size(); ++i) HIViewGetFrame(robot::findControl(w, expected[i].control), &out[i]);
    };
  };
  run(robot::Steps()
          .call("before", frames(before))
          .call("grow by 40",
                [](WindowRef w) {
                  // Only the right and bottom edges change, so the window keeps its top left
                  // corner and truly grows instead of moving.
                  Rect bounds{};
                  GetWindowBounds(w, kWindowContentRgn, &bounds);
                  bounds.right += 40;
                  bounds.bottom += 40;
                  SetWindowBounds(w, kWindowContentRgn, &bounds);
                })
          .call("after", frames(after))
          .expectVisible(kNPNotice, false)
          .snapshot(pictureFile("NamedPaper-grown"))
          .click(kNPClose));
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].control.describe());
    EXPECT_EQ(after[i].origin.x - before[i].origin.x, expected[i].dx);
    EXPECT_EQ(after[i].origin.y - before[i].origin.y, expected[i].dy);
    EXPECT_EQ(after[i].size.width - before[i].size.width, expected[i].dw);
    EXPECT_EQ(after[i].size.height - before[i].size.height, expected[i].dh);
  }
}

// ---- Preferences ------------------------------------------------------------------------------

const robot::Target kPrefsOK{'VPDE', kStockLibraryPrefsOKButtonID};
const robot::Target kPrefsCancel{'VPDE', kStockLibraryPrefsCancelButtonID};
const robot::Target kPrefsSize{'VPDE', 27104};
const robot::Target kPrefsComment{'VPDE', 27114};
// Each pair of radio buttons stands for one stored flag: choosing the second button clears the
// first, which the tests check through the first one's value.
const robot::Target kPrefsMine{'VPDE', kStockLibraryPrefsMyPaperListRadioID};
const robot::Target kPrefsPrinter{'VPDE', kStockLibraryPrefsPrinterPaperListRadioID};
const robot::Target kPrefsAllow{'VPDE', kStockLibraryPrefsAllowDuplicatesRadioID};
const robot::Target kPrefsUnique{'VPDE', kStockLibraryPrefsForceUniqueRadioID};
const robot::Target kPrefsValues{'VPDE', kStockLibraryPrefsUnsupportedValuesCheckID};

// Reads the flags straight from the library file. A missing value, or one that is not an array,
// gives an empty vector, which never equals the fifteen flags expected.
std::vector<bool> storedFlags() {
  std::vector<bool> flags;
  // The value comes from a Copy function and is therefore released here. Entries can be compared
  // by pointer because kCFBooleanTrue is a single shared object.
  CFTypeRef stored = CopyStockLibraryFileValue(kStockLibraryPreferencesKey, false);
  if (stored && CFGetTypeID(stored) == CFArrayGetTypeID())
    for (CFIndex i = 0; i < CFArrayGetCount(static_cast<CFArrayRef>(stored)); ++i)
      flags.push_back(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(stored), i) == kCFBooleanTrue);
  if (stored) CFRelease(stored);
  return flags;
}

TEST_F(NamedPaperDialog, PreferencesOKWritesAllFifteen) {
  // An array of the short form: eleven column flags with only size on. The four settings after
  // them are not stored, so the window starts with its own states for these.
  storePreferences(11, onlyColumns({kStockLibraryShowSize}));
  // The robot is held in a variable because the call below is modal and needs it until the dialog
  // closes.
  auto bot = robotFor("Preferences", robot::Steps()
                                         .expectValue(kPrefsSize, 1)
                                         .expectValue(kPrefsComment, 0)
                                         .expectValue(kPrefsMine, 1)
                                         .expectValue(kPrefsAllow, 1)
                                         .expectValue(kPrefsValues, 1)
                                         .click(kPrefsComment)
                                         .click(kPrefsSize)
                                         .click(kPrefsPrinter)
                                         .expectValue(kPrefsMine, 0)
                                         .click(kPrefsUnique)
                                         .expectValue(kPrefsAllow, 0)
                                         .click(kPrefsValues)
                                         .snapshot(pictureFile("NamedPaperPreferences"))
                                         .click(kPrefsOK));
  short result = 0;
  ASSERT_EQ(RunModalStockLibraryPrefsNameDialog(bundle_, &result), noErr);
  EXPECT_EQ(result, kStockDialogOK);
  // Size was on and is clicked off, comment was off and is clicked on. Printer list, unique names
  // and the values check box turn three more flags off, and the untouched flag for unsupported
  // attributes stays true.
  std::vector<bool> expected(15, false);
  expected[kStockLibraryShowComment] = true;
  expected[kStockLibraryShowUnsupportedAttributes] = true;
  EXPECT_EQ(storedFlags(), expected);
}

TEST_F(NamedPaperDialog, PreferencesWithoutAnArrayStoreTheWindowsStates) {
  // Pressing OK without touching anything must write the full array, so that what the window
  // showed becomes the stored state.
  auto bot = robotFor("Preferences", robot::Steps().click(kPrefsOK));
  short result = 0;
  ASSERT_EQ(RunModalStockLibraryPrefsNameDialog(bundle_, &result), noErr);
  // The eleven column flags stay off and the four settings behind them are on, together the
  // fifteen entries.
  std::vector<bool> expected(15, false);
  for (CFIndex i : {kStockLibraryDefaultsToMyPaperList, kStockLibraryAllowDuplicateNames,
                    kStockLibraryShowUnsupportedValues, kStockLibraryShowUnsupportedAttributes})
    expected[i] = true;
  EXPECT_EQ(storedFlags(), expected);
}

TEST_F(NamedPaperDialog, PreferencesCancelLeavesTheFileByteForByte) {
  addPaper(paper("Plain"));
  storePreferences(15, onlyColumns({kStockLibraryShowGrain}));
  // The whole file is compared, papers included, so even rewriting it with equal content in
  // another form would fail the test.
  const auto before = shelltest::readFile(libraryFile());
  ASSERT_TRUE(before);
  auto bot = robotFor("Preferences", robot::Steps().click(kPrefsSize).click(kPrefsPrinter).click(kPrefsCancel));
  short result = 0;
  ASSERT_EQ(RunModalStockLibraryPrefsNameDialog(bundle_, &result), noErr);
  EXPECT_EQ(result, kStockDialogCancel);
  EXPECT_EQ(shelltest::readFile(libraryFile()), before);
  // Both pointers are required, and a null one is refused with paramErr.
  EXPECT_EQ(RunModalStockLibraryPrefsNameDialog(nullptr, &result), paramErr);
  EXPECT_EQ(RunModalStockLibraryPrefsNameDialog(bundle_, nullptr), paramErr);
}

// The Preferences... button: the columns change at once, the name policy
// too; the default list waits for the next opening.
TEST_F(NamedPaperDialog, PreferencesButtonRebuildsTheColumnsAndPolicy) {
  addPaper(paper("Bond"));
  std::vector<std::string> headers;
  // New is clicked after the preferences were saved, so the editor must already work under the
  // unique policy. The popup still shows My Paper List although the printer's list was just made
  // the default.
  run(robot::Steps()
          .click(kNPPreferences)
          .call("headers", [&](WindowRef w) { headers = headersOf(w); })
          .click(kNPNew)
          .expectSelected(kNPPopup, "My Paper List")
          .click(kNPClose),
      nullptr,
      {{"Preferences", robot::Steps().click(kPrefsSize).click(kPrefsUnique).click(kPrefsPrinter).click(kPrefsOK)},
       {kNamedPaperEditorWindow,
        robot::Steps().answer(robot::Button::Cancel).type(kEditorName, "Bond").click(kEditorOK).click({'VPDE', 2})}});
  EXPECT_EQ(headers, (std::vector<std::string>{"", "Named Paper", "Paper Size"}));
  // Answering Cancel keeps the editor open with nothing saved, which is why the script then leaves
  // it through its own Cancel button. One question and one paper show that the second Bond was
  // stopped.
  ASSERT_EQ(notifications_.size(), 1u);  // the editor asked before a second Bond
  EXPECT_EQ(libraryCount(), 1u);
}

// ---- Custom name -----------------------------------------------------------------------------

TEST_F(NamedPaperDialog, CustomNameDialog) {
  const robot::Target field{'VPDE', kCustomNameFieldID};
  const robot::Target ok{'VPDE', kCustomNameOKButtonID};
  const robot::Target cancel{'VPDE', kCustomNameCancelButtonID};
  CFStringRef name = nullptr;
  short result = 0;
  {
    // The OK button follows the text: off at the start, on once something is typed, and off again
    // when the field is emptied.
    auto bot = robotFor("Custom", robot::Steps()
                                      .expectEnabled(ok, false)
                                      .type(field, "Tab Stock")
                                      .expectEnabled(ok)
                                      .type(field, "")
                                      .expectEnabled(ok, false)
                                      .type(field, "Gloss 300")
                                      .snapshot(pictureFile("NamedPaperCustomName"))
                                      .click(ok));
    ASSERT_EQ(RunModalStockLibraryCustomNameDialog(bundle_, &name, &result), noErr);
  }
  EXPECT_EQ(result, kStockDialogOK);
  EXPECT_EQ(text(name), "Gloss 300");
  // After OK the caller owns the returned string and has to release it.
  if (name) CFRelease(name);
  // Cleared so that the check after Cancel shows that the dialog left it alone, instead of finding
  // the released string.
  name = nullptr;
  {
    // The block above has ended and taken its robot with it, so this one alone drives the second
    // dialog.
    auto bot = robotFor("Custom", robot::Steps().type(field, "x").click(cancel));
    ASSERT_EQ(RunModalStockLibraryCustomNameDialog(bundle_, &name, &result), noErr);
  }
  EXPECT_EQ(result, kStockDialogCancel);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(RunModalStockLibraryCustomNameDialog(bundle_, nullptr, &result), paramErr);
}

// ---- From the stock menu ----------------------------------------------------------------------

TEST_F(NamedPaperDialog, TheStockMenusNamedPaperItemOpensIt) {
  // The stock menu reaches the dialog through this function pointer. Comparing it checks the
  // connection without opening a window.
  EXPECT_EQ(gStockMenuDialogs.stockLibrary, &RunModalStockLibraryDialog);
  EXPECT_EQ(RunModalStockLibraryDialog(nullptr, 0, nullptr, nullptr), paramErr);
}

}  // namespace
