// The Special Pages panel: its ticket synchronisation, the order and texts
// of its rows, deletion with its confirmation, undo, insert moves and the
// add buttons under N-up and booklet layouts; a picture of the panel.
#include "stock/JobPagesFixture.h"

namespace {

using namespace sptest;

constexpr const char* kNoOfPads = "com.orvel.print.NoOfPads";

// Unlike the dialog tests, nothing is opened in SetUp: each test decides whether the ticket is
// filled before or after start(). Tests that look only at the panel's data and the ticket use
// start(false); those that need rows or buttons use start().
class SpecialPagesPanelTest : public SpecialPagesTest {
 protected:
  // A ticket with an exception 5-7, inserts after page 5 and page 4 and a
  // front cover.
  void fillTicket() {
    // The inserts go in as page 5, then page 4, so rows in page order show that they were sorted
    // and not just copied. The exception begins on page 5 as well, to test the order within one
    // page.
    Owned<CFMutableDictionaryRef> exception(numberDictionary({{"StartPage", 5}, {"EndPage", 7}, {"SidesImaged", 2}}));
    Owned<CFMutableDictionaryRef> after5(numberDictionary({{"StartPage", 5}, {"Quantity", 2}}));
    Owned<CFMutableDictionaryRef> after4(numberDictionary({{"StartPage", 4}, {"Quantity", 1}}));
    Owned<CFMutableDictionaryRef> front(numberDictionary({{"StartPage", 0}, {"SidesImaged", 4}}));
    setArray(kExceptionListKey, {exception.get()});
    setArray(kInsertListKey, {after5.get(), after4.get()});
    setDictionary(kFrontCoverKey, front.get());
  }
};

TEST_F(SpecialPagesPanelTest, WritingWithoutSpecialPagesRemovesTheirKeysAndKeepsThePadCount) {
  // Started on an empty ticket, so the panel holds no special pages. The keys set afterwards are
  // unknown to it, and its write must remove them instead of leaving them as they are.
  start(false);
  Owned<CFMutableDictionaryRef> cover(numberDictionary({{"SidesImaged", 1}}));
  for (CFStringRef key : {kFrontCoverKey, kBackCoverKey}) setDictionary(key, cover.get());
  setArray(kInsertListKey, {cover.get()});
  setArray(kExceptionListKey, {cover.get()});
  // The pad count may stay only while there are no special pages, which is the case here.
  PMTicketSetSInt32(ticket_, CFSTR("test"), kNoOfPadsKey, 3, false);
  ASSERT_EQ(sync(0), noErr);
  for (CFStringRef key : {kFrontCoverKey, kBackCoverKey, kInsertListKey, kExceptionListKey})
    EXPECT_FALSE(hasKey(key)) << producttest::utf8(key);
  EXPECT_TRUE(hasKey(kNoOfPadsKey));
}

// The counterpart of the test above: each of the four kinds, on its own, must make the write drop
// the pad count.
TEST_F(SpecialPagesPanelTest, AnythingSpecialRemovesThePadCount) {
  struct Case {
    const char* name;
    CFStringRef key;
    bool array;
  };
  for (const Case& c : {Case{"insert", kInsertListKey, true}, Case{"exception", kExceptionListKey, true},
                        Case{"front cover", kFrontCoverKey, false}, Case{"back cover", kBackCoverKey, false}}) {
    // The ticket is shared by all rounds, so everything from the previous round is released first.
    // Otherwise an earlier page could be the reason the pad count goes away.
    for (CFStringRef key : {kFrontCoverKey, kBackCoverKey, kInsertListKey, kExceptionListKey})
      PMTicketReleaseItem(ticket_, key);
    Owned<CFMutableDictionaryRef> page(numberDictionary({{"StartPage", 2}, {"EndPage", 2}}));
    if (c.array)
      setArray(c.key, {page.get()});
    else
      setDictionary(c.key, page.get());
    // The panel is started in the first round only; later rounds reuse it and depend on the
    // sync(1) below to replace what it holds.
    if (!context_) start(false);
    ASSERT_EQ(sync(1), noErr);
    // Set after the read and just before the write, so that the write is what removes it.
    PMTicketSetSInt32(ticket_, CFSTR("test"), kNoOfPadsKey, 3, false);
    ASSERT_EQ(sync(0), noErr);
    EXPECT_FALSE(hasKey(kNoOfPadsKey)) << c.name;
    EXPECT_TRUE(hasKey(c.key)) << c.name;
    CFStringRef client = nullptr;
    PMTicketGetClientID(ticket_, c.key, &client);
    // The item must carry the panel's client ID in the ticket, whichever kind of page it is.
    EXPECT_EQ(producttest::utf8(client), "com.orvel.print") << c.name;
  }
}

// Under a booklet layout the front cover decides for both. A back cover alone gives no covers at
// all, and a front cover gives a back cover equal to it, whatever the back key says.
TEST_F(SpecialPagesPanelTest, ReadingWithBookletLayoutClonesTheFrontCover) {
  Owned<CFMutableDictionaryRef> back(numberDictionary({{"SidesImaged", 3}}));
  setDictionary(kBackCoverKey, back.get());
  PMTicketSetBoolean(ticket_, CFSTR("test"), kBookletLayoutKey, true, false);
  start(false);
  EXPECT_EQ(panel()->frontCover, nullptr);
  EXPECT_EQ(panel()->backCover, nullptr);  // the back cover is ignored

  Owned<CFMutableDictionaryRef> front(numberDictionary({{"SidesImaged", 4}}));
  setDictionary(kFrontCoverKey, front.get());
  ASSERT_EQ(sync(1), noErr);
  ASSERT_NE(panel()->frontCover, nullptr);
  ASSERT_NE(panel()->backCover, nullptr);
  // Equal in value but two objects, so changing or deleting one cover leaves the other intact.
  EXPECT_NE(panel()->backCover, panel()->frontCover);
  EXPECT_TRUE(*panel()->backCover == *panel()->frontCover);
  EXPECT_EQ(panel()->backCover->sidesImaged(), 4);

  PMTicketSetBoolean(ticket_, CFSTR("test"), kBookletLayoutKey, false, false);
  ASSERT_EQ(sync(1), noErr);
  // With the layout switched off, the back cover from the ticket, 3, is read again: the booklet
  // layout had passed over its key, not removed it.
  EXPECT_EQ(panel()->backCover->sidesImaged(), 3);
}

// Without a job stock in the ticket the pointer is null, so code using it has to allow for that; a
// later read creates the stock from the ticket's dictionary.
TEST_F(SpecialPagesPanelTest, ReadsTheJobStock) {
  start(false);
  EXPECT_EQ(panel()->jobStock, nullptr);
  Owned<CFMutableDictionaryRef> stock(numberDictionary({{"Size", 27}, {"Weight", 90}}));
  setDictionary(kJobLevelStockKey, stock.get());
  ASSERT_EQ(sync(1), noErr);
  ASSERT_NE(panel()->jobStock, nullptr);
  EXPECT_EQ(panel()->jobStock->weight(), 90);
}

TEST_F(SpecialPagesPanelTest, AWriteAnswersItsFirstFailureAndStillWritesTheRest) {
  // The panel reads the full ticket first, so it has inserts, an exception and a cover to write
  // back once the ticket has been changed underneath it.
  fillTicket();
  start(false);
  // Another client locked the insert list: that write fails, the others
  // still happen, and the failure is the answer.
  Owned<CFMutableDictionaryRef> locked(numberDictionary({{"StartPage", 1}}));
  setArray(kInsertListKey, {});
  // The last argument locks the item for the other client, so the panel's write of its inserts is
  // the one that fails.
  ASSERT_EQ(PMTicketSetItem(ticket_, CFSTR("other"), kInsertListKey, locked.get(), true), noErr);
  // These keys are taken out so that finding them after the write proves they were written again,
  // not merely left over.
  PMTicketReleaseItem(ticket_, kExceptionListKey);
  PMTicketReleaseItem(ticket_, kFrontCoverKey);
  EXPECT_EQ(sync(0), kPMItemIsLocked);
  EXPECT_TRUE(hasKey(kExceptionListKey));
  EXPECT_TRUE(hasKey(kFrontCoverKey));
}

// The front cover leads, then rows go by start page. The exception 5-7 and the insert after page 5
// share a start page, and the exception comes first.
TEST_F(SpecialPagesPanelTest, RowsMergeInsertsAndExceptionsByPage) {
  fillTicket();
  start();
  EXPECT_EQ(pagesAndTypes(),
            (std::vector<std::string>{"Front Cover", "4 Insert", "5-7 Exception", "5 Insert"}));
  const std::vector<std::string> all = rows();
  // Each row's text is its three columns joined by a bar. SidesImaged 4 reads as both sides for a
  // cover, while 2 in an exception reads as 2-Sided.
  EXPECT_EQ(all[0], "Front | Cover | Print on Both Sides");
  EXPECT_EQ(all[1], "4 | Insert | Quantity [1]");
  EXPECT_EQ(all[2], "5-7 | Exception | 2-Sided");
  EXPECT_EQ(robot::tableHeaders(control(kSpecialPagesListID)),
            (std::vector<std::string>{"Page(s)", "Type", "Attributes"}));
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  ASSERT_TRUE(bot.perform(window_, robot::Steps().clickRow({'VPDE', kSpecialPagesListID}, 3).snapshot(
                                       producttest::picturePath("SpecialPages.png"))));
}

// Tests the merge directly, without ticket or window. Both lists are filled out of page order, and
// the result has to be front cover, insert at 0, exception 1, exception 3-4, insert at 3, back
// cover.
TEST_F(SpecialPagesPanelTest, TheRowOrderPutsAnExceptionBeforeAnInsertOnTheSamePage) {
  InsertList inserts;
  ExceptionPageList exceptions;
  Insert before;  // page 0
  Insert at3;
  at3.setStartPage(3);
  ExceptionPage e3, e1;
  e3.setStartPage(3);
  e3.setEndPage(4);
  e1.setStartPage(1);
  e1.setEndPage(1);
  const void* ins[] = {&at3, &before};
  const void* exc[] = {&e3, &e1};
  // Null callbacks make these arrays hold bare pointers to the objects on the stack, without
  // retaining them, so the objects must outlive the arrays.
  Owned<CFArrayRef> insArray(CFArrayCreate(nullptr, ins, 2, nullptr)), excArray(CFArrayCreate(nullptr, exc, 2, nullptr));
  inserts.add(insArray);
  exceptions.add(excArray);
  Cover front, back;
  Owned<CFArrayRef> order(CopySpecialPagesRows(&front, &inserts, &exceptions, &back));
  ASSERT_EQ(CFArrayGetCount(order), 6);
  std::vector<const void*> got;
  for (CFIndex i = 0; i < 6; ++i) got.push_back(CFArrayGetValueAtIndex(order, i));
  // The rows are the lists' own page objects, compared by address. They are looked up through
  // pageAtIndex instead of naming at3 or e3, which leaves open whether the lists keep copies.
  EXPECT_EQ(got, (std::vector<const void*>{&front, inserts.pageAtIndex(0), exceptions.pageAtIndex(0),
                                           exceptions.pageAtIndex(1), inserts.pageAtIndex(1), &back}));
}

// Undo is a single step: it becomes available with the deletion, brings back covers, inserts and
// exceptions together, and is then used up.
TEST_F(SpecialPagesPanelTest, UndoAfterDeleteAllRestoresEverythingOnce) {
  fillTicket();
  start();
  EXPECT_FALSE(enabled(kUndoButtonID));
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // The alert's default button is No, so the deletion needs the alternate one, Yes.
  ASSERT_TRUE(bot.perform(window_, robot::Steps()
                                       .answer(robot::Button::Alternate, "Delete Special Pages")
                                       .click({'VPDE', kDeleteAllButtonID})));
  EXPECT_TRUE(rows().empty());
  EXPECT_FALSE(enabled(kDeleteAllButtonID));
  EXPECT_TRUE(enabled(kUndoButtonID));
  ASSERT_TRUE(bot.perform(window_, robot::Steps().click({'VPDE', kUndoButtonID})));
  EXPECT_EQ(pagesAndTypes(),
            (std::vector<std::string>{"Front Cover", "4 Insert", "5-7 Exception", "5 Insert"}));
  EXPECT_FALSE(enabled(kUndoButtonID));
  // One notification for the whole test: deleting asks, undoing does not.
  ASSERT_EQ(bot.notifications().size(), 1u);
  EXPECT_EQ(bot.notifications()[0].message, "Do you want to delete all special pages?");
  EXPECT_EQ(bot.notifications()[0].defaultButton, "No");
  EXPECT_EQ(bot.notifications()[0].alternateButton, "Yes");
}

TEST_F(SpecialPagesPanelTest, DeleteAnsweredNoKeepsThePagesAndTheEarlierUndo) {
  // Both inserts have the same page, since moving works among inserts for one page. The quantities
  // 1 and 2 tell them apart in the rows.
  Owned<CFMutableDictionaryRef> a(numberDictionary({{"StartPage", 5}, {"Quantity", 1}}));
  Owned<CFMutableDictionaryRef> b(numberDictionary({{"StartPage", 5}, {"Quantity", 2}}));
  setArray(kInsertListKey, {a.get(), b.get()});
  start();
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  const robot::Target list{'VPDE', kSpecialPagesListID};
  // Move the second insert up: the undo state is the order before.
  ASSERT_TRUE(bot.perform(window_, robot::Steps()
                                       .clickRow(list, 2)
                                       .expectEnabled({'VPDE', kMoveUpButtonID})
                                       .expectEnabled({'VPDE', kMoveDownButtonID}, false)
                                       .click({'VPDE', kMoveUpButtonID})));
  EXPECT_EQ(rows(), (std::vector<std::string>{"5 | Insert | Quantity [2]", "5 | Insert | Quantity [1]"}));
  ASSERT_TRUE(bot.perform(window_, robot::Steps()
                                       .clickRow(list, 1)
                                       .answer(robot::Button::Default, "Delete Special Pages")
                                       .click({'VPDE', kDeleteButtonID})));
  EXPECT_EQ(rows().size(), 2u);
  // The refused deletion must not have replaced the undo state, so this takes back the move and
  // restores the order 1, 2.
  ASSERT_TRUE(bot.perform(window_, robot::Steps().click({'VPDE', kUndoButtonID})));
  EXPECT_EQ(rows(), (std::vector<std::string>{"5 | Insert | Quantity [1]", "5 | Insert | Quantity [2]"}));

  // Yes deletes the selected row and can be undone.
  ASSERT_TRUE(bot.perform(window_, robot::Steps()
                                       .clickRow(list, 1)
                                       .answer(robot::Button::Alternate)
                                       .click({'VPDE', kDeleteButtonID})));
  // The undo put quantity 1 back in the first row, so that is the insert deleted and quantity 2
  // remains.
  EXPECT_EQ(rows(), (std::vector<std::string>{"5 | Insert | Quantity [2]"}));
  ASSERT_TRUE(bot.perform(window_, robot::Steps().click({'VPDE', kUndoButtonID})));
  EXPECT_EQ(rows().size(), 2u);
}

TEST_F(SpecialPagesPanelTest, CommandButtonsFollowTheSelection) {
  fillTicket();
  start();
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  const robot::Target list{'VPDE', kSpecialPagesListID};
  EXPECT_FALSE(enabled(kEditButtonID));
  EXPECT_FALSE(enabled(kDeleteButtonID));
  EXPECT_TRUE(enabled(kDeleteAllButtonID));
  ASSERT_TRUE(bot.perform(window_, robot::Steps().clickRow(list, 2)));
  EXPECT_TRUE(enabled(kEditButtonID));
  EXPECT_TRUE(enabled(kDeleteButtonID));
  EXPECT_FALSE(enabled(kMoveUpButtonID));  // the only insert for page 4
  // The extra argument adds row 3 to the selection. Edit works on exactly one row and turns off
  // with two, while Delete accepts several.
  ASSERT_TRUE(bot.perform(window_, robot::Steps().clickRow(list, 3, true)));
  EXPECT_FALSE(enabled(kEditButtonID));
  EXPECT_TRUE(enabled(kDeleteButtonID));
  EXPECT_EQ(robot::helpTagOf(control(kDeleteAllButtonID)), "Delete all special pages");
}

// Covers can still be added under an N-up layout; inserts and exceptions cannot. Each layout is
// set in the ticket and takes effect on the buttons at the next sync.
TEST_F(SpecialPagesPanelTest, NUpAndBookletLayoutsDisableAddingInsertsAndExceptions) {
  start();
  EXPECT_TRUE(enabled(kAddInsertsButtonID));
  PMTicketSetBoolean(ticket_, CFSTR("test"), kLayoutNUpKey, true, false);
  ASSERT_EQ(sync(1), noErr);
  EXPECT_FALSE(enabled(kAddInsertsButtonID));
  EXPECT_FALSE(enabled(kAddExceptionsButtonID));
  EXPECT_TRUE(enabled(kAddCoversButtonID));
  // N-up is cleared before the booklet layout is set, so the buttons are disabled by the booklet
  // alone.
  PMTicketSetBoolean(ticket_, CFSTR("test"), kLayoutNUpKey, false, false);
  PMTicketSetBoolean(ticket_, CFSTR("test"), kBookletLayoutKey, true, false);
  ASSERT_EQ(sync(1), noErr);
  EXPECT_FALSE(enabled(kAddInsertsButtonID));
  PMTicketSetBoolean(ticket_, CFSTR("test"), kBookletLayoutKey, false, false);
  // A write refreshes the buttons too: here sync(0), not sync(1), enables them again.
  ASSERT_EQ(sync(0), noErr);
  EXPECT_TRUE(enabled(kAddExceptionsButtonID));
}

// Every entry point answers -9530 for a null context, and so does opening a panel that start() has
// already opened.
TEST_F(SpecialPagesPanelTest, EntryPointsRefuseAMissingContextAndASecondOpen) {
  EXPECT_EQ(SpecialPagesSync(nullptr, session_, 1), -9530);
  EXPECT_EQ(SpecialPagesOpen(nullptr), -9530);
  EXPECT_EQ(SpecialPagesClose(nullptr), -9530);
  EXPECT_EQ(SpecialPagesTerminate(nullptr, noErr), -9530);
  start();
  EXPECT_EQ(SpecialPagesOpen(context_), -9530);
  // Preset to a value that is not null, so the checks below show that the call itself clears both
  // results while answering noErr.
  CFArrayRef titles = reinterpret_cast<CFArrayRef>(1), values = reinterpret_cast<CFArrayRef>(1);
  EXPECT_EQ(SpecialPagesGetSummaryText(context_, &titles, &values), noErr);
  EXPECT_EQ(titles, nullptr);
  EXPECT_EQ(values, nullptr);
  PDEPanelInterface* itf = nullptr;
  ASSERT_EQ(GetSpecialPagesPanelInterface(&itf), noErr);
  ASSERT_NE(itf, nullptr);
  // The Retain entry of the plug-in header is left null, so a caller must not call it unchecked.
  EXPECT_EQ(itf->vtable->plugInHeader.Retain, nullptr);
  EXPECT_EQ(itf->vtable->Sync, &SpecialPagesSync);
}

}  // namespace
