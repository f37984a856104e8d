// The Advanced panel on the sample printer's session: tickets read into the
// controls and written back, the controls played through the robot, the
// forced paper size beside the job's own size, the custom size dialog
// answered OK and Cancel, the pages-to-print fields' limits, the About
// button and the panel's picture.
#include "advanced_fixture.h"

#include <string>
#include <vector>

#include "About/AboutDialog.h"
#include "support/ProductFixture.h"

namespace {

using namespace advancedtest;

// ---- Ticket in, controls, ticket out ------------------------------------------

struct SyncCase {
  // Doubles as the gtest parameter name, so it has to be unique in the table and made of letters,
  // digits or underscores.
  const char* name;
  Numbers keysIn;       // top-level numbers of the ticket
  Numbers forcedIn;     // the forced size record (empty: none)
  // Controls after the read: 602, 604 and 640, 660 (values), the forced
  // size popup's ticket value, the From and To fields.
  SInt32 order, rotate, jobTicket, pages, forced;
  const char *from, *to;
  // Written back: the four numbers, From, To; the job stock's size keys;
  // the own size kept aside (kMissing: no record).
  SInt32 orderOut, rotateOut, emitOut, pagesOut, fromOut, toOut;
  SInt32 sizeOut, widthOut, lengthOut, ownSizeOut;
};

// Every ticket holds the job stock {Size 4, Type 13} the Paper/Output panel
// wrote (and, with a forced size, the forced size in it).
const SyncCase kSyncCases[] = {
    {"AbsentKeysGiveTheDefaults", {}, {}, 2, 2, 1, 0, kForceSizeOff, "", "",
     2, 1, 1, 0, 0, 0, 4, kMissing, kMissing, kMissing},
    {"EveryKeySet",
     {{"com.orvel.print.AdvancedBookletLayoutOrderStr", 1}, {"com.orvel.print.AdvancedRotateImage180", 2},
      {"com.orvel.print.EmitJOTIC", 0}, {"com.orvel.print.PagesToPrintSelected", 1},
      {"com.orvel.print.PagesToPrintFrom", 3}, {"com.orvel.print.PagesToPrintTo", 12}},
     {}, 1, 3, 0, 1, kForceSizeOff, "3", "12",
     1, 2, 0, 1, 3, 12, 4, kMissing, kMissing, kMissing},
    {"RotatePrinterDefault", {{"com.orvel.print.AdvancedRotateImage180", 0}}, {}, 2, 1, 1, 0, kForceSizeOff, "", "",
     2, 0, 1, 0, 0, 0, 4, kMissing, kMissing, kMissing},
    {"PagesOfZeroLeaveTheFieldsEmpty",
     {{"com.orvel.print.PagesToPrintFrom", 0}, {"com.orvel.print.PagesToPrintTo", -4}}, {}, 2, 2, 1, 0,
     kForceSizeOff, "", "", 2, 1, 1, 0, 0, 0, 4, kMissing, kMissing, kMissing},
    {"ForcedA3", {}, {{"Size", 5}}, 2, 2, 1, 0, 5, "", "",
     2, 1, 1, 0, 0, 0, 5, kMissing, kMissing, 4},
    {"ForcedCustom", {}, {{"Size", 75}, {"Width", 21000}, {"Length", 29700}}, 2, 2, 1, 0, 75, "", "",
     2, 1, 1, 0, 0, 0, 75, 21000, 29700, 4},
};

// Adds only the case parameter to the shared fixture, so ticket_, context_ and the helpers come
// from AdvancedTest and start fresh for each row of the table.
class AdvancedSyncTest : public AdvancedTest, public ::testing::WithParamInterface<SyncCase> {};

// Takes each row through a full round trip with no user input: ticket set up, read into the
// controls, then written back. Whatever differs between keysIn and the expected output is
// therefore the panel's own defaulting or clamping. In PagesOfZeroLeaveTheFieldsEmpty, for
// instance, a To of -4 shows as an empty field and comes back as 0.
TEST_P(AdvancedSyncTest, TicketInControlsTicketOut) {
  const SyncCase& c = GetParam();
  for (auto& [key, number] : c.keysIn) {
    // The keys are kept as C strings in the static table, so a CFString is made for each one here
    // and released at the end of its loop pass.
    Owned<CFStringRef> k(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
    setNumber(k, number);
  }
  // An empty forcedIn means no forced size. The job stock then holds the job's own size 4, and no
  // record of an own size is set up.
  if (c.forcedIn.empty()) {
    setJobStock({{"Size", 4}, {"Type", 13}});
  } else {
    // The row is const and forcedIn is needed again below for the record, so Type is appended to a
    // copy.
    Numbers stock = c.forcedIn;
    stock.push_back({"Type", 13});
    setJobStock(stock);
    // With a forced size in force, the ticket has to agree in two places: the job stock carries
    // the forced size, and the record carries both the job's own size 4 and the forced one.
    // ForcedA3 thus starts with 5 in the stock and 4 set aside.
    setForcedRecord({{"Size", 4}}, c.forcedIn);
  }
  start();
  EXPECT_EQ(value(kBookletOrderPopupID), c.order);
  // The popup's value is the ticket's number plus one, because menu items count from 1: ticket 0
  // shows as item 1, and 2 as item 3. An absent key shows as item 2, which is written back as 1.
  EXPECT_EQ(value(kRotatePopupID), c.rotate);
  EXPECT_EQ(value(kSendJobTicketCheckboxID), c.jobTicket);
  EXPECT_EQ(value(kPagesCheckboxID), c.pages);
  // Compares the size code behind the chosen item, not the item's position. For A3 that code is 5
  // although the item is the eighth.
  EXPECT_EQ(GetPopupButtonTicketValue(control(kForceSizePopupID)), c.forced);
  ASSERT_TRUE(play(robot::Steps().expectText(vpde(kPagesFromFieldID), c.from).expectText(vpde(kPagesToFieldID), c.to)));
  // The labels, fields, hint and note are enabled and disabled together with the checkbox, so
  // every one of them is checked against the same pages value.
  for (SInt32 id : {kPagesFromLabelID, kPagesToLabelID, kPagesFromFieldID, kPagesToFieldID, kPagesHintID, kPagesNoteID})
    EXPECT_EQ(IsControlEnabled(control(id)), c.pages != 0) << id;

  // Direction 0 writes the controls to the ticket; direction 1 reads the ticket into them.
  ASSERT_EQ(sync(0), noErr);
  // Keys that were absent are not left absent. The first row starts with an empty ticket and still
  // expects order 2, rotation 1, job ticket 1 and pages 0 to be written.
  EXPECT_EQ(number(kAdvancedBookletLayoutOrderKey), c.orderOut);
  EXPECT_EQ(number(kAdvancedRotateImage180Key), c.rotateOut);
  EXPECT_EQ(number(kEmitJOTICKey), c.emitOut);
  EXPECT_EQ(number(kPagesToPrintSelectedKey), c.pagesOut);
  EXPECT_EQ(number(kPagesToPrintFromKey), c.fromOut);
  EXPECT_EQ(number(kPagesToPrintToKey), c.toOut);
  EXPECT_EQ(stockNumber("Size"), c.sizeOut);
  EXPECT_EQ(stockNumber("Width"), c.widthOut);
  EXPECT_EQ(stockNumber("Length"), c.lengthOut);
  EXPECT_EQ(stockNumber("Type"), 13);
  // The own size must stay 4 after a forced size was read and written again. If the write took the
  // stock's current 5 for the job's own size, the real one would be lost and Off could no longer
  // bring it back.
  EXPECT_EQ(ownNumber("Size"), c.ownSizeOut);
  // A written flag reads as 1 or 0. No row sets this key or turns booklet layout on, so the
  // panel's write must not add it, not even as false.
  EXPECT_EQ(boolean(kBookletForceNewSizeKey), -1);
}

// Makes one test per table row, named after the row, so that a failure points straight at its
// case.
INSTANTIATE_TEST_SUITE_P(Tickets, AdvancedSyncTest, ::testing::ValuesIn(kSyncCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Before Open there are no fields to take page numbers from. The write still puts out what was
// read into the context, such as rotation 2, but must leave From at 5 and must not create To.
// Writing 0 for the fields that do not exist yet would wipe the ticket's range.
TEST_F(AdvancedTest, AWriteBeforeOpenWritesTheContextAndNoPageNumbers) {
  setNumber(kPagesToPrintFromKey, 5);
  setNumber(kAdvancedRotateImage180Key, 2);
  start(false);
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(number(kAdvancedRotateImage180Key), 2);
  EXPECT_EQ(number(kPagesToPrintFromKey), 5);
  EXPECT_EQ(number(kPagesToPrintToKey), kMissing);
  // Opened later, the panel shows the From it read, and writes it back.
  ASSERT_EQ(AdvancedOpen(context_), noErr);
  ASSERT_TRUE(play(robot::Steps().expectText(vpde(kPagesFromFieldID), "5")));
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(number(kPagesToPrintFromKey), 5);
  EXPECT_EQ(AdvancedOpen(context_), -9530);  // built once
}

// Sync answers a missing context or session with -30879, while Initialize, Open, Close and
// Terminate answer with -9530. Callers may tell the two apart, so the codes are not
// interchangeable.
TEST_F(AdvancedTest, EntryPointsRefuseMissingContextsAndSessions) {
  EXPECT_EQ(AdvancedSync(nullptr, session_, 1), -30879);
  start(false);
  EXPECT_EQ(AdvancedSync(context_, nullptr, 0), -30879);
  EXPECT_EQ(AdvancedInitialize(context_, nullptr, nullptr, pane_, nullptr), -9530);
  EXPECT_EQ(AdvancedOpen(nullptr), -9530);
  EXPECT_EQ(AdvancedClose(nullptr), -9530);
  EXPECT_EQ(AdvancedTerminate(nullptr, noErr), -9530);
  // Both pointers start as a non-null dummy. Had they started as null, the checks below would pass
  // even if the call never set them.
  CFArrayRef titles = reinterpret_cast<CFArrayRef>(1), values = reinterpret_cast<CFArrayRef>(1);
  EXPECT_EQ(AdvancedGetSummaryText(context_, &titles, &values), noErr);
  EXPECT_EQ(titles, nullptr);
  EXPECT_EQ(values, nullptr);
  EXPECT_EQ(sync(2), noErr);  // another direction does nothing
  // A direction 0 write would have put this key on the ticket, so its absence shows that direction
  // 2 did not fall through to the write.
  EXPECT_FALSE(hasKey(kEmitJOTICKey));
  PDEPanelInterface* table = nullptr;
  ASSERT_EQ(GetAdvancedPanelInterface(&table), noErr);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->vtable->Sync, &AdvancedSync);
}

// ---- The controls through the robot ----------------------------------------------

TEST_F(AdvancedTest, HitsOnTheControlsReachTheTicket) {
  // Choosing a forced size below needs a job stock to write into; without one the sync returns an
  // error.
  setJobStock({{"Size", 4}});
  start();
  // The steps run in order against the default state. The job-ticket checkbox starts on, so one
  // click turns it off. The page fields start disabled, so the pages checkbox has to be clicked
  // before anything can be typed into To.
  ASSERT_TRUE(play(robot::Steps()
                       .expectItems(vpde(kBookletOrderPopupID), {"Right to Left", "Left to Right"})
                       .expectItems(vpde(kRotatePopupID), {"Printer Default", "Off", "On"})
                       .choose(vpde(kBookletOrderPopupID), "Right to Left")
                       .choose(vpde(kRotatePopupID), "On")
                       .click(vpde(kSendJobTicketCheckboxID))
                       .expectEnabled(vpde(kPagesToFieldID), false)
                       .click(vpde(kPagesCheckboxID))
                       .expectEnabled(vpde(kPagesToFieldID))
                       .expectEnabled(vpde(kPagesNoteID))
                       .type(vpde(kPagesToFieldID), "12")
                       .choose(vpde(kForceSizePopupID), 8)  // A3
                       .expectValue(vpde(kForceSizePopupID), 8)));
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(number(kAdvancedBookletLayoutOrderKey), 1);
  EXPECT_EQ(number(kAdvancedRotateImage180Key), 2);
  EXPECT_EQ(number(kEmitJOTICKey), 0);
  EXPECT_EQ(number(kPagesToPrintSelectedKey), 1);
  EXPECT_EQ(number(kPagesToPrintFromKey), 0);  // an empty From
  EXPECT_EQ(number(kPagesToPrintToKey), 12);
  // Item 8 of the popup carries size code 5, and it is the code that reaches the job stock.
  EXPECT_EQ(stockNumber("Size"), 5);

  // Printer default, and pages off again disables the range.
  ASSERT_TRUE(play(robot::Steps()
                       .choose(vpde(kRotatePopupID), "Printer Default")
                       .click(vpde(kPagesCheckboxID))
                       .expectEnabled(vpde(kPagesFromFieldID), false)
                       .expectEnabled(vpde(kPagesHintID), false)
                       .choose(vpde(kForceSizePopupID), "Off")));
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(number(kAdvancedRotateImage180Key), 0);
  EXPECT_EQ(number(kPagesToPrintSelectedKey), 0);
  // Off does not write a size of 0. It puts back the 4 that was set aside when the forced size was
  // written.
  EXPECT_EQ(stockNumber("Size"), 4);
  // Read back, the rotation shows the printer default again.
  ASSERT_EQ(sync(1), noErr);
  EXPECT_EQ(value(kRotatePopupID), 1);
}

TEST_F(AdvancedTest, TheForcedSizePopupIsTheStockSizesWithOff) {
  start();
  MenuRef menu = robot::menuOf(control(kForceSizePopupID));
  const std::vector<std::string> texts = robot::menuItemTexts(menu);
  ASSERT_EQ(texts.size(), 12u);
  EXPECT_EQ(texts.front(), "Off");
  EXPECT_EQ(texts.back(), "Custom...");
  EXPECT_EQ(GetControl32BitMaximum(control(kForceSizePopupID)), 12);
  // The size code of each item in menu order, starting with 0 for Off and ending with 75 for
  // Custom. Position and code are easily confused: item 8 has code 5 (A3), while code 8 belongs to
  // item 6. Tests that choose items by number depend on this order.
  const SInt32 codes[] = {0, 204, 2, 3, 12, 8, 4, 5, 14, 56, 7, 75};
  // Menu items count from 1 and the array from 0, hence the i - 1 below.
  for (MenuItemIndex i = 1; i <= 12; ++i) {
    URefCon refCon = 0;
    MenuCommand command = 0;
    GetMenuItemRefCon(menu, i, &refCon);
    GetMenuItemCommandID(menu, i, &command);
    EXPECT_EQ(SInt32(refCon), codes[i - 1]) << i;
    EXPECT_EQ(command, MenuCommand('VfpS')) << i;
  }
}

// ---- The forced size beside the job's own size ----------------------------------

TEST_F(AdvancedTest, TheForcedSizeKeepsTheJobsOwnSizeAndTheOtherStockKeys) {
  setJobStock({{"Size", 204}, {"Type", 13}, {"Color", 3}, {"Weight", 90}});
  start();
  CFDictionaryRef before = dictionary(kJobLevelStockKey);
  ASSERT_NE(before, nullptr);
  // The sync replaces the ticket's dictionary. The extra reference keeps the old one alive so that
  // it can still be inspected afterwards.
  CFRetain(before);
  ASSERT_TRUE(play(robot::Steps().choose(vpde(kForceSizePopupID), 8)));  // A3
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(stockNumber("Size"), 5);
  EXPECT_EQ(ownNumber("Size"), 204);
  for (const char* key : {"Type", "Color", "Weight"}) EXPECT_NE(stockNumber(key), kMissing) << key;
  EXPECT_EQ(stockNumber("Weight"), 90);
  // The dictionary the ticket held is not changed in place.
  EXPECT_EQ(testsupport::numberIn(before, "Size"), 204);
  CFRelease(before);

  // Writing again changes nothing more; Off gives the job its size back.
  ASSERT_EQ(sync(0), noErr);
  // The second write finds 5 already in the stock. It must not set that 5 aside as the job's own
  // size, or Off would bring back 5 where 204 is expected.
  EXPECT_EQ(stockNumber("Size"), 5);
  ASSERT_TRUE(play(robot::Steps().choose(vpde(kForceSizePopupID), "Off")));
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(stockNumber("Size"), 204);
  EXPECT_FALSE(hasKey(kJobLevelStockOwnSizeKey));
  EXPECT_EQ(stockNumber("Type"), 13);
  EXPECT_EQ(stockNumber("Color"), 3);
  EXPECT_EQ(stockNumber("Weight"), 90);
}

// The forced size is a change to an existing job stock, so the write must fail and not create a
// stock holding nothing but a size. The panel's other keys still reach the ticket, so an error
// from the sync does not mean that nothing was written.
TEST_F(AdvancedTest, WithoutAJobStockTheForcedSizeIsNotWritten) {
  start();
  ASSERT_TRUE(play(robot::Steps().choose(vpde(kForceSizePopupID), 8)));
  EXPECT_NE(sync(0), noErr);
  EXPECT_FALSE(hasKey(kJobLevelStockKey));
  EXPECT_EQ(number(kEmitJOTICKey), 1);  // the panel's own keys are written
}

// ---- The custom size dialog ------------------------------------------------------

TEST_F(AdvancedTest, CustomSizeConfirmedCancelledAndCancelledFromAnotherSize) {
  // The dialog's unit follows the locale. A British one gives millimetres, which the typed numbers
  // below rely on, and the variable gets its old value back when the test ends.
  shelltest::ScopedEnv metric("LC_ALL", "en_GB.UTF-8");
  setJobStock({{"Size", 4}, {"Type", 13}});
  start();
  const robot::Target width = vpde(kCustomSizeWidthFieldID), length = vpde(kCustomSizeLengthFieldID);
  // OK with 210.0 x 297.0 mm.
  ASSERT_TRUE(play(robot::Steps().choose(vpde(kForceSizePopupID), "Custom..."),
                   {{"Custom", robot::Steps()
                                   .type(width, "210.0")
                                   .type(length, "297.0")
                                   .click(vpde(kCustomSizeOKButtonID))}}));
  // The ticket holds hundredths of a millimetre: 210.0 mm becomes 21000 and 297.0 mm becomes
  // 29700.
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(stockNumber("Size"), 75);
  EXPECT_EQ(stockNumber("Width"), 21000);
  EXPECT_EQ(stockNumber("Length"), 29700);
  EXPECT_EQ(ownNumber("Size"), 4);

  // Cancel from the custom size keeps it; the dialog opened with it.
  ASSERT_TRUE(play(robot::Steps().choose(vpde(kForceSizePopupID), "Custom..."),
                   {{"Custom", robot::Steps()
                                   .expectText(width, "210.0")
                                   .type(width, "150.0")
                                   .click(vpde(kCustomSizeCancelButtonID))}}));
  EXPECT_EQ(panel()->forceSize, 75);
  ASSERT_EQ(sync(0), noErr);
  // The 150.0 typed before Cancel must not leak into the panel's state; it would show up here as
  // 15000.
  EXPECT_EQ(stockNumber("Width"), 21000);

  // Cancel from A4 goes back to A4.
  ASSERT_TRUE(play(robot::Steps().choose(vpde(kForceSizePopupID), 7).choose(vpde(kForceSizePopupID), "Custom..."),
                   {{"Custom", robot::Steps().click(vpde(kCustomSizeCancelButtonID))}}));
  // Choosing Custom had already moved the popup to its last item, so Cancel has to set it back to
  // item 7, which is A4.
  EXPECT_EQ(value(kForceSizePopupID), 7);
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(stockNumber("Size"), 4);
  // Width and Length belong to a custom size only. Left behind from the earlier 21000 x 29700,
  // they would contradict the A4 size.
  EXPECT_EQ(stockNumber("Width"), kMissing);
  // A4 is still a forced size here, even though it equals the job's own size, so the record stays.
  // Only Off removes it.
  EXPECT_EQ(ownNumber("Size"), 4);
}

// With Off as the earlier choice there is no size to return to, so Cancel has to restore Off
// itself: popup item 1, no width held in the panel, and a sync that leaves 204 alone and makes no
// record.
TEST_F(AdvancedTest, ACancelledCustomSizeWithNoEarlierSizeChangesNothing) {
  setJobStock({{"Size", 204}, {"Type", 13}});
  start();
  ASSERT_TRUE(play(robot::Steps().choose(vpde(kForceSizePopupID), "Custom...").expectValue(vpde(kForceSizePopupID), 1),
                   {{"Custom", robot::Steps().click(vpde(kCustomSizeCancelButtonID))}}));
  EXPECT_EQ(panel()->forceSize, kForceSizeOff);
  EXPECT_EQ(panel()->forceWidth, kUnset);
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(stockNumber("Size"), 204);
  EXPECT_EQ(stockNumber("Width"), kMissing);
  EXPECT_EQ(stockNumber("Length"), kMissing);
  EXPECT_FALSE(hasKey(kJobLevelStockOwnSizeKey));
}

// ---- Pages to print ------------------------------------------------------------

struct TypingCase {
  const char* name;
  // Sent to the field as keystrokes, so a refused character is skipped and the ones after it still
  // arrive: "1a2b" ends up as 12.
  const char* typed;
  const char* shown;
  SInt32 written;
};

const TypingCase kTypingCases[] = {
    {"SevenDigits", "9999999", "9999999", 9999999},
    {"AnEighthDigitIsRefused", "12345678", "1234567", 1234567},
    {"LettersAreRefused", "1a2b", "12", 12},
    {"SignsAndSpacesAreRefused", "-3 4", "34", 34},
};

class AdvancedTypingTest : public AdvancedTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(AdvancedTypingTest, ThePageFieldsTakeSevenDigitsAtMost) {
  const TypingCase& c = GetParam();
  start();
  // The fields are disabled until this checkbox is on, so typing has to wait for it.
  ASSERT_TRUE(play(robot::Steps().click(vpde(kPagesCheckboxID))));
  // From and To are typed into separately, because the filter has to be in place on both.
  for (SInt32 field : {kPagesFromFieldID, kPagesToFieldID})
    ASSERT_TRUE(play(robot::Steps().type(vpde(field), c.typed).expectText(vpde(field), c.shown)));
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(number(kPagesToPrintFromKey), c.written);
  EXPECT_EQ(number(kPagesToPrintToKey), c.written);
}

INSTANTIATE_TEST_SUITE_P(Typing, AdvancedTypingTest, ::testing::ValuesIn(kTypingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The number in the hint is the largest that seven digits can hold, so it has to change together
// with the fields' digit limit.
TEST_F(AdvancedTest, TheHintNamesTheLargestPageNumber) {
  start();
  ASSERT_TRUE(play(robot::Steps().expectText(vpde(kPagesHintID), "(1 to 9,999,999)")));
}

// ---- About, layout, picture ------------------------------------------------------

TEST_F(AdvancedTest, TheAboutButtonOpensTheAboutDialog) {
  start();
  // The dialog's steps are handed over along with the click, since the dialog runs while the click
  // is being handled. They have to close it themselves for the click to finish.
  ASSERT_TRUE(play(robot::Steps().click(vpde(kAboutButtonID)),
                   {{"About", robot::Steps().expectText(robot::Target('Vshl', kAboutModelTextID), "Production 280 PS")
                                  .command(kAboutCloseCommand)}}));
}

TEST_F(AdvancedTest, TheRowsStackAndTheAboutButtonSitsInTheBottomLeftCorner) {
  setJobStock({{"Size", 4}});
  start();
  // The last name is longer than its neighbours because export is a C++ keyword.
  Rect pane, about, order, rotate, force, import, exportButton;
  GetControlBounds(pane_, &pane);
  GetControlBounds(control(kAboutButtonID), &about);
  EXPECT_EQ(about.left, pane.left + 8);
  EXPECT_EQ(about.bottom, pane.bottom - 8);
  GetControlBounds(control(kBookletOrderPopupID), &order);
  GetControlBounds(control(kRotatePopupID), &rotate);
  GetControlBounds(control(kForceSizePopupID), &force);
  // Vertical coordinates grow downwards, so a smaller bottom than the next row's top means that
  // the rows do not overlap.
  EXPECT_LT(order.bottom, rotate.top);
  EXPECT_LT(rotate.bottom, force.top);
  // The export button moves by what the import button grew.
  GetControlBounds(control(kImportButtonID), &import);
  GetControlBounds(control(kExportButtonID), &exportButton);
  EXPECT_GE(exportButton.left, import.right);
  ASSERT_TRUE(play(robot::Steps()
                       .choose(vpde(kRotatePopupID), "On")
                       .choose(vpde(kForceSizePopupID), 8)
                       .click(vpde(kPagesCheckboxID))
                       .type(vpde(kPagesFromFieldID), "3")
                       .type(vpde(kPagesToFieldID), "12")
                       .snapshot(producttest::picturePath("AdvancedPanel.png"))));
}

}  // namespace
