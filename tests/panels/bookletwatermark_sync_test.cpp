// The Booklet/Watermark panel's ticket synchronisation on the sample
// printer's session: one table of scenarios, each a ticket, what the panel
// does and what the ticket then holds; the special pages that rule out a
// booklet; the page size of the preview; no file written by Sync and
// Open; the form histories saved by Terminate.
#include <sys/stat.h>

#include <map>
#include <tuple>

#include "bookletwatermark_fixture.h"
#include "stock/JobPages.h"
#include "stock/Stock.h"

namespace {

using bwtest::BookletWatermarkTest;
using shelltest::Owned;
using testsupport::numberDictionary;

constexpr SInt32 kUnset = kSettingMapUnsetValue;
constexpr SInt32 kOwnSize = 3;      // the job's own stock size
constexpr SInt32 kBookletSize = 7;  // the booklet's forced sheet size

// Prepares tickets the way other panels leave them and reads back the keys Sync touches. The
// scenarios put values in the ticket, start the panel, change it by its popup or its fields, and
// compare the ticket after sync(0) or the panel after sync(1).
class BookletWatermarkSync : public BookletWatermarkTest {
 public:
  // The job's stock of its own size in the ticket.
  void putJobStock(SInt32 size) {
    Stock stock;
    // Filled with defaults first, so the size is the one value in which the stocks of these tests
    // differ.
    DefaultStock(&stock, 0);
    stock.setSize(size);
    Owned<CFMutableDictionaryRef> dict(stock.asTicket());
    setDictionary(kJobLevelStockKey, dict);
  }
  // Gives -12345 when the ticket has no job stock, which the scenarios use as the sign that it was
  // removed.
  SInt32 jobStockSize() const { return inDictionary(kJobLevelStockKey, "Size"); }
  // The duplex as the Paper/Output panel writes it.
  void putDuplex(SInt32 value) {
    // The duplex is held in three places that must agree. The PPD wants its own choice, so the
    // number is translated for that one and written plainly for the other two.
    PPDSetCurrentChoice(ticket_, kDuplexMainKeyword, PPDChoiceForTicketValue(kDuplexMainKeyword, value));
    setNumber(kPMDuplexingKey, value);
    setNumber(kFinishingDuplexKey, value);
  }
  // The three duplex keys, as "choice/PMDuplexing/FinishingDuplex".
  std::string duplex() const {
    // "2/2/2" is long edge and "3/3/3" the short edge a booklet needs; a mixed text such as
    // "3/2/2" would show that one key was missed.
    return duplexChoice() + "/" + std::to_string(number(kPMDuplexingKey)) + "/" +
           std::to_string(number(kFinishingDuplexKey));
  }
  // Goes through the popup, which writes the layout key straight away, so the panel must have been
  // opened. Scenarios that must avoid this set the field instead.
  void chooseBooklet(bool on) { ASSERT_TRUE(play(robot::Steps().choose(bwtest::kBookletPopup, on ? "Enabled" : "Disabled"))); }
  CFDictionaryRef cover(SInt32 sides) {
    Cover c;
    c.setSidesImaged(sides);
    CFMutableDictionaryRef dict = c.asTicket();
    // The array keeps its own reference, so after the release below the returned dictionary stays
    // valid as long as the fixture, and callers must not release it.
    CFArrayAppendValue(covers_, dict);
    CFRelease(dict);
    return dict;
  }
  Owned<CFMutableArrayRef> covers_{CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks)};
};

// The name appears in the trace of a failure; the function gets the fixture by reference and may
// use just its public members.
struct Scenario {
  const char* name;
  std::function<void(BookletWatermarkSync&)> run;
};

// Each scenario starts from the sample printer's ticket with no watermark
// library; the panel is started by the scenario.
const Scenario kScenarios[] = {
    {"booklet off before any booklet on changes no duplex key",
     [](BookletWatermarkSync& t) {
       t.putDuplex(2);
       t.start();
       ASSERT_EQ(t.sync(0), noErr);
       // Turning a booklet off restores an earlier duplex, but here no booklet was ever on, so
       // there is nothing to restore and the person's choice has to stay.
       EXPECT_EQ(t.duplex(), "2/2/2");
       EXPECT_EQ(t.flag(kBookletLayoutKey), 0);
     }},
    {"booklet on forces short edge over two writes; off brings back long edge; the job stock keeps its size",
     [](BookletWatermarkSync& t) {
       t.putDuplex(2);
       t.putJobStock(kOwnSize);
       t.start();
       t.chooseBooklet(true);
       // The second write is the critical one: the ticket then already holds the forced 3, and the
       // panel must not take that for the person's own duplex. The return to "2/2/2" further down
       // shows that it kept the 2.
       for (int write = 1; write <= 2; ++write) {
         SCOPED_TRACE(write);
         ASSERT_EQ(t.sync(0), noErr);
         EXPECT_EQ(t.duplex(), "3/3/3");
         EXPECT_EQ(t.flag(kBookletLayoutKey), 1);
         EXPECT_EQ(t.flag(kBookletForceNewSizeKey), 0);
         EXPECT_EQ(t.jobStockSize(), -12345) << "the printer chooses the booklet's sheet";
         // While the booklet is on, the job's size waits under a key of its own, from which it is
         // brought back later.
         EXPECT_EQ(t.inDictionary(kJobLevelStockOwnSizeKey, "Size"), kOwnSize);
         EXPECT_EQ(t.number(kGutterKey), 24);
         EXPECT_EQ(t.number(kCreepKey), 0);
         EXPECT_EQ(t.number(kBookletDrawOutlinesKey), 1);
         // Reading the ticket between the writes makes the panel meet its own forced values as
         // input, as it does in a dialog that goes back and forth.
         ASSERT_EQ(t.sync(1), noErr);
       }
       t.chooseBooklet(false);
       ASSERT_EQ(t.sync(0), noErr);
       EXPECT_EQ(t.duplex(), "2/2/2");
       EXPECT_EQ(t.flag(kBookletLayoutKey), 0);
       EXPECT_EQ(t.jobStockSize(), kOwnSize);
       // The kept size is removed once it is back in the job stock, so a later write can't bring
       // it back a second time.
       EXPECT_FALSE(t.hasKey(kJobLevelStockOwnSizeKey));
       // Off again: the duplex the person chooses now stays.
       t.putDuplex(1);
       // This write also has the booklet off, but the restoring is done already, so the new 1 is
       // left alone.
       ASSERT_EQ(t.sync(0), noErr);
       EXPECT_EQ(t.duplex(), "1/1/1");
     }},
    {"a forced booklet size goes into the job stock and is read back; off gives the job its own size",
     [](BookletWatermarkSync& t) {
       t.putJobStock(kOwnSize);
       t.start();
       // A size in this field is forced on the booklet; kUnset, as in the scenario before, leaves
       // the sheet to the printer and the job stock out of the ticket.
       t.panel()->newPaperSize = kBookletSize;
       t.chooseBooklet(true);
       ASSERT_EQ(t.sync(0), noErr);
       EXPECT_EQ(t.jobStockSize(), kBookletSize);
       EXPECT_EQ(t.flag(kBookletForceNewSizeKey), 1);
       // Cleared so that the 7 found afterwards can have come only from the ticket.
       t.panel()->newPaperSize = kUnset;
       ASSERT_EQ(t.sync(1), noErr);
       EXPECT_EQ(t.panel()->newPaperSize, kBookletSize);
       EXPECT_EQ(t.panel()->bookletLayout, kBWBookletOn);
       t.chooseBooklet(false);
       ASSERT_EQ(t.sync(0), noErr);
       EXPECT_EQ(t.jobStockSize(), kOwnSize);
     }},
    {"the fold decides FinishingOptions",
     [](BookletWatermarkSync& t) {
       struct Row {
         SInt32 fold, stored, written;
       };
       // Folds 43 and 53 write 24 whatever was stored. For the others a stored 24 is taken back to
       // 0, another value such as 7 stays, and a missing one becomes 0. The last row shows that
       // fold 21 is treated like fold 1 here.
       const Row rows[] = {{43, kUnset, 24}, {53, 7, 24}, {1, 24, 0}, {1, 7, 7}, {1, kUnset, 0}, {21, 24, 0}};
       t.start();
       for (const Row& r : rows) {
         SCOPED_TRACE(testing::Message() << "fold " << r.fold << ", stored " << r.stored);
         t.setNumber(kFinishingFoldValueKey, r.fold);
         if (r.stored == kUnset)
           PMTicketReleaseItem(t.ticket(), kFinishingOptionsKey);
         else
           t.setNumber(kFinishingOptionsKey, r.stored);
         // The fold is read into the panel first; the write below then works from the panel's
         // field.
         ASSERT_EQ(t.sync(1), noErr);
         EXPECT_EQ(t.panel()->bookletFold, r.fold);
         ASSERT_EQ(t.sync(0), noErr);
         EXPECT_EQ(t.number(kFinishingOptionsKey), r.written);
         EXPECT_EQ(t.number(kFinishingFoldValueKey), r.fold);
       }
     }},
    {"equal covers lose the back cover to a booklet; unequal ones and booklet off keep it",
     [](BookletWatermarkSync& t) {
       t.start();
       struct Row {
         SInt32 frontSides, backSides;
         bool booklet, backKept;
       };
       // The middle row differs from the first in the back cover's sides alone, the last in the
       // booklet alone, so each condition is tested by itself.
       for (const Row& r : {Row{1, 1, true, false}, Row{1, 2, true, true}, Row{1, 1, false, true}}) {
         SCOPED_TRACE(testing::Message() << r.frontSides << "/" << r.backSides << " booklet " << r.booklet);
         // Both covers are put in again for each row, as the write of the first row has removed
         // the back one.
         t.setDictionary(kSpecialPagesFrontCoverKey, t.cover(r.frontSides));
         t.setDictionary(kSpecialPagesBackCoverKey, t.cover(r.backSides));
         t.panel()->bookletLayout = r.booklet ? kBWBookletOn : kBWBookletOff;
         ASSERT_EQ(t.sync(0), noErr);
         EXPECT_EQ(t.hasKey(kSpecialPagesBackCoverKey), r.backKept);
         EXPECT_TRUE(t.hasKey(kSpecialPagesFrontCoverKey));
       }
     }},
    {"a hidden panel, and one never opened, write no booklet keys but the forms and the watermark",
     [](BookletWatermarkSync& t) {
       t.setNumber(kGutterKey, 50);
       t.setFlag(kBookletLayoutKey, false);
       t.setString(kWatermarkNameKey, "DRAFT");
       // Never opened at first; the same write is then tried opened but inactive, and finally
       // active.
       t.start(false);
       t.panel()->bookletLayout = kBWBookletOn;
       t.panel()->bookletFold = 43;
       t.panel()->watermarkLayer = kBWLayerForeground;
       t.panel()->backgroundForms->setUseExistingForm(2);
       ASSERT_EQ(t.sync(0), noErr);
       // The panel's field says on and the ticket still says off: the booklet keys are held back,
       // while the watermark and the forms below are written.
       EXPECT_EQ(t.flag(kBookletLayoutKey), 0);
       EXPECT_EQ(t.number(kGutterKey), 50);
       EXPECT_FALSE(t.hasKey(kFinishingFoldValueKey));
       EXPECT_EQ(t.string(kWatermarkNameKey), "DRAFT");
       EXPECT_EQ(t.number(kWatermarkOptionKey), kBWLayerForeground);
       EXPECT_EQ(t.inDictionary(kBackgroundFormsOptionsKey, "UseExistingForm"), 2);
       ASSERT_EQ(BookletWatermarkOpen(t.context_), noErr);
       t.panel()->bookletLayout = kBWBookletOn;
       DeactivateControl(t.pane());  // as the shell leaves a panel not shown
       ASSERT_EQ(t.sync(0), noErr);
       EXPECT_EQ(t.flag(kBookletLayoutKey), 0);
       EXPECT_EQ(t.number(kGutterKey), 50);
       ActivateControl(t.pane());
       ASSERT_EQ(t.sync(0), noErr);
       EXPECT_EQ(t.flag(kBookletLayoutKey), 1);
       // Once the pane is active the held-back keys go out, and the panel's gutter of 24 replaces
       // the 50 put in at the start.
       EXPECT_EQ(t.number(kGutterKey), 24);
     }},
    {"a watermark not in the library reads as none; the write removes the name and keeps the options",
     [](BookletWatermarkSync& t) {
       t.setString(kWatermarkNameKey, "NOT IN THE LIBRARY");
       t.setNumber(kWatermarkOptionKey, 3);
       t.setNumber(kWatermarkFirstPageOnlyKey, 7);
       t.start();
       EXPECT_EQ(t.panel()->watermarkItem, kBWNoWatermarkItem);
       ASSERT_EQ(t.sync(0), noErr);
       EXPECT_FALSE(t.hasKey(kWatermarkNameKey));
       // With no watermark to write, the layer and the pages are left exactly as found; the 7
       // isn't even turned into 1, as it is in the next scenario.
       EXPECT_EQ(t.number(kWatermarkOptionKey), 3);
       EXPECT_EQ(t.number(kWatermarkFirstPageOnlyKey), 7);
     }},
    {"FirstPageOnly 7 reads as the first page only; all pages writes 0",
     [](BookletWatermarkSync& t) {
       t.setString(kWatermarkNameKey, "draft");  // the library's "DRAFT", ignoring case
       t.setNumber(kWatermarkFirstPageOnlyKey, 7);
       t.start();
       EXPECT_EQ(t.panel()->watermarkPages, kBWFirstPageOnly);
       EXPECT_EQ(t.panel()->watermarkLayer, kBWLayerBlend);
       ASSERT_EQ(t.sync(0), noErr);
       // A 7 is read as first page only, and the write puts down the plain 1 for it.
       EXPECT_EQ(t.number(kWatermarkFirstPageOnlyKey), 1);
       t.panel()->watermarkPages = kBWAllPages;
       ASSERT_EQ(t.sync(0), noErr);
       EXPECT_EQ(t.number(kWatermarkFirstPageOnlyKey), 0);
       EXPECT_EQ(t.number(kWatermarkOptionKey), kBWLayerBlend);
     }},
    {"background forms with job type 9 take the saved form's name; another job type drops it",
     [](BookletWatermarkSync& t) {
       t.start();
       struct Row {
         SInt32 jobType;
         const char* newForm;
         SInt32 useDocumentName;
       };
       // The same two records are written under two job types: with 9 the name "Quarterly" comes
       // through from the ticket, with 3 it is missing afterwards.
       for (const Row& r : {Row{9, "Quarterly", 0}, Row{3, "<none>", 0}}) {
         SCOPED_TRACE(r.jobType);
         Owned<CFMutableDictionaryRef> job(numberDictionary({{"JobType", r.jobType}}));
         t.setDictionary(kJobTypeKey, job);
         // As the Paper/Output panel writes the saved form's record.
         BackgroundFormsOptions saved;
         saved.setUseDocumentName(0);
         Owned<CFStringRef> name(shelltest::str("Quarterly"));
         saved.setNewFormString(name);
         Owned<CFMutableDictionaryRef> dict(saved.asTicket());
         t.setDictionary(kBackgroundFormsOptionsKey, dict);
         BackgroundFormsOptions* mine = t.panel()->backgroundForms;
         // Starts each row from an empty record, so that nothing set in the row before counts.
         mine->fromTicket(nullptr);
         mine->setUseExistingForm(2);
         Owned<CFStringRef> merge(shelltest::str("Letterhead"));
         mine->setMergeWithString(merge);
         mine->setNewFormString(nullptr);
         // Opposite to the 0 in the ticket's record; the 0 expected in both rows shows that the
         // panel's value doesn't win.
         mine->setUseDocumentName(1);
         ASSERT_EQ(t.sync(0), noErr);
         EXPECT_EQ(t.stringIn(kBackgroundFormsOptionsKey, CFSTR("MergeWithString")), "Letterhead");
         EXPECT_EQ(t.stringIn(kBackgroundFormsOptionsKey, CFSTR("NewFormString")), r.newForm);
         EXPECT_EQ(t.inDictionary(kBackgroundFormsOptionsKey, "UseDocumentName"), r.useDocumentName);
       }
       // Not merging: the panel leaves the dictionary as it is.
       PMTicketReleaseItem(t.ticket(), kBackgroundFormsOptionsKey);
       t.panel()->backgroundForms->setUseExistingForm(1);
       ASSERT_EQ(t.sync(0), noErr);
       EXPECT_FALSE(t.hasKey(kBackgroundFormsOptionsKey));
     }},
    {"a preset watermark survives Initialize, Open and the write",
     [](BookletWatermarkSync& t) {
       t.setString(kWatermarkNameKey, "CONFIDENTIAL");
       t.start(false);
       // CONFIDENTIAL is the second default and so item 3. The choice has to survive a write
       // before opening, the opening itself and a later read.
       EXPECT_EQ(t.panel()->watermarkItem, 3);
       ASSERT_EQ(t.sync(0), noErr);
       EXPECT_EQ(t.string(kWatermarkNameKey), "CONFIDENTIAL");
       ASSERT_EQ(BookletWatermarkOpen(t.context_), noErr);
       ASSERT_TRUE(t.play(robot::Steps().expectSelected(bwtest::kWatermarkPopup, "CONFIDENTIAL")));
       ASSERT_EQ(t.sync(0), noErr);
       EXPECT_EQ(t.string(kWatermarkNameKey), "CONFIDENTIAL");
       ASSERT_EQ(t.sync(1), noErr);
       EXPECT_EQ(t.panel()->watermarkItem, 3);
     }},
};

TEST_F(BookletWatermarkSync, Scenarios) {
  // All scenarios share one test, so the fixture is taken down and set up again by hand between
  // them.
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    s.run(*this);
    if (context_) BookletWatermarkTerminate(context_, noErr);
    context_ = nullptr;
    // The next scenario starts from a fresh ticket, library and window.
    TearDown();
    // The folders are emptied after TearDown, since ending the panel may still save files there,
    // and before SetUp, so that the next scenario finds no library.
    std::filesystem::remove_all(dir_.path() / "local");
    std::filesystem::remove_all(dir_.path() / "config");
    SetUp();
    // A fatal failure ends the run: the scenarios after it might start from a half-prepared
    // fixture.
    if (HasFatalFailure()) return;
  }
}

TEST_F(BookletWatermarkSync, EveryListedSpecialPageRulesOutTheBooklet) {
  start();
  Owned<CFMutableArrayRef> empty(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  Owned<CFMutableArrayRef> one(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  CFArrayAppendValue(one, cover(1));
  struct Row {
    const char* name;
    CFArrayRef exceptions, inserts;
    bool front;
    bool enabled;
  };
  // A list counts only if it has entries. The two rows that pair an empty exception list with
  // something else make sure that the search goes on after it, to the inserts and to the front
  // cover.
  const Row rows[] = {
      {"nothing", nullptr, nullptr, false, true},
      {"a front cover", nullptr, nullptr, true, false},
      {"an empty exception list", empty, nullptr, false, true},
      {"an empty exception list before an insert", empty, one, false, false},
      {"an empty exception list and a front cover", empty, nullptr, true, false},
      {"an exception", one, nullptr, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The keys of the row before are taken out, as a row sets just those it needs.
    for (CFStringRef key : {kSpecialPagesExceptionListKey, kSpecialPagesInsertListKey, kSpecialPagesFrontCoverKey})
      PMTicketReleaseItem(ticket_, key);
    if (r.exceptions) setArray(kSpecialPagesExceptionListKey, r.exceptions);
    if (r.inserts) setArray(kSpecialPagesInsertListKey, r.inserts);
    if (r.front) setDictionary(kSpecialPagesFrontCoverKey, cover(1));
    // Reading the ticket is what enables or disables the booklet popup.
    ASSERT_EQ(sync(1), noErr);
    EXPECT_EQ(IsControlEnabled(control(kBWBookletPopupID)), r.enabled);
  }
}

TEST_F(BookletWatermarkSync, ThePreviewPageIsThePapersInItsOrientation) {
  start(false);
  // Letter paper upright in points: 8.5 and 11 inches at 72 to the inch.
  EXPECT_DOUBLE_EQ(panel()->pageWidth, 612);
  EXPECT_DOUBLE_EQ(panel()->pageHeight, 792);
  // The leading colons reach the panel's function; inside this test the bare name means the
  // fixture class. A missing session and a missing context are refused with the same code.
  EXPECT_EQ(::BookletWatermarkSync(context_, nullptr, 1), -30879);
  EXPECT_EQ(::BookletWatermarkSync(nullptr, session_, 1), -30879);
  EXPECT_EQ(BookletWatermarkInitialize(nullptr, nullptr, nullptr, pane_, session_), -9530);
}

using Stamps = std::map<std::string, std::tuple<ino_t, off_t, long, long>>;
Stamps stampsBelow(const std::filesystem::path& folder) {
  Stamps stamps;
  std::error_code ec;
  // With the error code a folder that doesn't exist gives an empty map where the plain form would
  // throw.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    struct stat st {};
    // lstat describes a link itself and not its target. Folders are skipped, so only entries that
    // hold something are compared.
    if (::lstat(it->path().c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    // The inode is part of the stamp because a file saved by replacing it can have the same size,
    // and the nanoseconds catch a rewrite within the same second.
    stamps[it->path().string()] = std::make_tuple(st.st_ino, st.st_size, long(st.st_mtim.tv_sec), st.st_mtim.tv_nsec);
  }
  return stamps;
}

// Takes a stamp of each file below the temporary folder after the first write and compares it
// after every round of write, read, open and close. The watermark and the merged form are set so
// that the paths that deal with the library and the form history are taken too.
TEST_F(BookletWatermarkSync, SyncsAndOpensWriteNoFileOnceTheWatermarkIsEmbedded) {
  shelltest::writeFile(preferences() / "com.orvel.print.backgroundforms",
                       shelltest::plist("<dict><key>ExistingFormsArray</key><array><string>Letterhead</string>"
                                        "</array><key>NewFormsArray</key><array/></dict>"));
  setString(kWatermarkNameKey, "DRAFT");
  start();
  panel()->backgroundForms->setUseExistingForm(2);
  ASSERT_EQ(sync(0), noErr);  // may embed the watermark's font once
  const Stamps before = stampsBelow(dir_.path());
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(sync(0), noErr);
    ASSERT_EQ(sync(1), noErr);
    ASSERT_EQ(BookletWatermarkOpen(context_), noErr);
    ASSERT_EQ(BookletWatermarkClose(context_), noErr);
    // Comparing whole maps also reveals a file that was added or removed.
    EXPECT_EQ(stampsBelow(dir_.path()), before) << "round " << round;
  }
}

TEST_F(BookletWatermarkSync, TerminateSavesAChangedFormHistory) {
  start(false);
  Owned<CFMutableArrayRef> names(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  CFArrayAppendValue(names, CFSTR("Letterhead"));
  // The change is made in the history and not in the record, which the read below replaces; the
  // history has to carry it until Terminate.
  panel()->backgroundForms->history()->setExistingForms(names);
  ASSERT_EQ(sync(1), noErr);  // a ticket without forms: a fresh record over the same history
  // Without a title (a bundle that lacks it) the record is deleted too.
  CFRelease(panel()->title);
  // Set to null after the release, so that Terminate doesn't meet a title that is already gone.
  panel()->title = nullptr;
  ASSERT_EQ(BookletWatermarkTerminate(context_, noErr), noErr);
  // Keeps TearDown from ending the panel a second time.
  context_ = nullptr;
  const std::string file = shelltest::readFile(preferences() / "com.orvel.print.backgroundforms").value_or("<none>");
  EXPECT_NE(file.find("<string>Letterhead</string>"), std::string::npos) << file;
}

}  // namespace
