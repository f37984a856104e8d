// PPD choices on real fixtures: choice texts in every language encoding,
// default choices, menus and popups built from an option's choices (with and
// without the conflict filter, the standard-error lines, the marks left
// behind), and the ticket's PPD dictionary.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/PPDAccess.h"
#include "shell/ppd_test_support.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

using ppdtest::MenuItem;
using ppdtest::OpenedPPD;
using ppdtest::String;
using ppdtest::take;
using ppdtest::Ticket;
using testsupport::utf8;

// The cast to SInt32 comes first, so the value is negative before it widens to pointer size,
// matching the sign-extended constant the menu items hold.
constexpr intptr_t kPrinterDefault = static_cast<SInt32>(0x80000000);

// ---- Texts ----------------------------------------------------------------

struct TextCase {
  const char* fixture;
  const char* keyword;
  const char* choice;
  const char* text;  // "(null)" when there is none
};

// GoogleTest finds this by argument type and uses it in failure messages, which then name the
// fixture, keyword and choice in place of raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.fixture << " " << c.keyword << " " << c.choice; }

class ChoiceText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ChoiceText, IsTheTranslationInThePPDsEncoding) {
  OpenedPPD ppd(GetParam().fixture);
  ASSERT_NE(ppd.get(), nullptr);
  String keyword(GetParam().keyword), choice(GetParam().choice);
  // take() turns a missing text into "(null)", so a single string comparison covers both outcomes.
  EXPECT_EQ(take(PPDCopyChoiceText(ppd.get(), keyword.get(), choice.get())), GetParam().text);
}

// The same French word from Latin 1 and UTF-8 fixtures shows that conversion follows the encoding
// each PPD names. The last two rows give no text for different reasons: Duplex exists but has no
// Simplex choice, while VKFold is no option of that PPD at all.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ChoiceText,
    ::testing::Values(TextCase{"Orvel-ISOLatin1.ppd", "Duplex", "None", "D\u00e9sactiv\u00e9"},
                      TextCase{"Orvel-UTF8.ppd", "Duplex", "None", "D\u00e9sactiv\u00e9"},
                      TextCase{"Orvel-UTF8NoHyphen.ppd", "Duplex", "None", "D\u00e9sactiv\u00e9"},
                      // An encoding libcups does not know: its bytes come through
                      // unconverted, and what is not UTF-8 gives no text at all.
                      TextCase{"Orvel-UnknownEncoding.ppd", "Duplex", "None", "(null)"},
                      TextCase{"Orvel-ShiftJIS.ppd", "Duplex", "None", "\u7247\u9762"},
                      // No encoding named: libcups reads the bytes as ISO Latin 1.
                      TextCase{"Orvel-NoEncoding.ppd", "Duplex", "None", "D\u00e9sactiv\u00e9"},
                      TextCase{"Orvel-UTF8.ppd", "Duplex", "DuplexTumble", "Short-Edge Binding"},
                      TextCase{"Orvel-StdFinisher.ppd", "MediaType", "CardStockF", "Card Stock (Front)"},
                      TextCase{"Orvel-StdFinisher.ppd", "OutputBin", "Mailbox9", "Mailbox 9"},
                      TextCase{"Orvel-StdFinisher.ppd", "Duplex", "Simplex", "(null)"},
                      TextCase{"Orvel-StdFinisher.ppd", "VKFold", "None", "(null)"}));

// One argument is null at a time while the others would find a text, so each null check is tested
// by itself.
TEST(ChoiceTextArguments, NullArgumentsGiveNoText) {
  OpenedPPD ppd("Orvel-StdFinisher.ppd");
  EXPECT_EQ(PPDCopyChoiceText(nullptr, CFSTR("Duplex"), CFSTR("None")), nullptr);
  EXPECT_EQ(PPDCopyChoiceText(ppd.get(), nullptr, CFSTR("None")), nullptr);
  EXPECT_EQ(PPDCopyChoiceText(ppd.get(), CFSTR("Duplex"), nullptr), nullptr);
}

struct DefaultCase {
  const char* keyword;
  const char* choice;
};

void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.keyword; }

class DefaultChoice : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultChoice, IsThePPDsDefault) {
  OpenedPPD ppd("Orvel-StdFinisher.ppd");
  String keyword(GetParam().keyword);
  EXPECT_EQ(take(PPDCopyDefaultChoice(ppd.get(), keyword.get())), GetParam().choice);
}

// VKFold is absent from this PPD, which makes its default null and so "(null)" through take().
INSTANTIATE_TEST_SUITE_P(StdFinisher, DefaultChoice,
                         ::testing::Values(DefaultCase{"MediaType", "CardStock"}, DefaultCase{"InputSlot", "Tray2"},
                                           DefaultCase{"Option2", "False"}, DefaultCase{"VKFold", "(null)"}));

// An option whose PPD line names no default has no default choice (libcups
// leaves its default keyword empty), so a ticket without an entry for it
// keeps the caller's value: an empty keyword would read as "not listed" (-1),
// which for image quality is a real setting ("Lighten1").
TEST(DefaultChoiceMissing, IsNoChoiceAndLeavesTheTicketValueAlone) {
  OpenedPPD ppd("Orvel-NoDefaults.ppd");
  ASSERT_NE(ppd.get(), nullptr);
  EXPECT_EQ(PPDCopyDefaultChoice(ppd.get(), CFSTR("VKImageQuality")), nullptr);
  // Duplex in the same fixture does name a default, so the null above is about the one option and
  // not about a PPD that failed to load.
  EXPECT_EQ(take(PPDCopyDefaultChoice(ppd.get(), CFSTR("Duplex"))), "DuplexTumble");

  Ticket ticket;
  // The start value is a sentinel that neither a mapped choice here nor the -1 for "not listed"
  // would produce, so finding it again means nothing was written.
  SInt32 value = static_cast<SInt32>(0x80000000);
  PPDGetTicketValueForChoiceOrDefault(ppd.get(), ticket.get(), CFSTR("VKImageQuality"), &value);
  EXPECT_EQ(value, static_cast<SInt32>(0x80000000));
  // The same variable goes on through the test. The ticket is still empty, so the default
  // DuplexTumble is used and maps to 3.
  PPDGetTicketValueForChoiceOrDefault(ppd.get(), ticket.get(), CFSTR("Duplex"), &value);
  EXPECT_EQ(value, 3);

  // The variable now holds 3 from Duplex, so the 1 read below can come only from the Darken1 entry
  // stored here.
  PPDSetCurrentChoice(ticket.get(), CFSTR("VKImageQuality"), CFSTR("Darken1"));
  PPDGetTicketValueForChoiceOrDefault(ppd.get(), ticket.get(), CFSTR("VKImageQuality"), &value);
  EXPECT_EQ(value, 1);  // the ticket's choice still counts
}

// ---- Menus ----------------------------------------------------------------

class ChoiceMenu : public ::testing::Test {
 protected:
  // Each test gets a fresh, empty menu that belongs to no control, so this fixture disposes of it
  // itself.
  void SetUp() override { ASSERT_EQ(CreateNewMenu(300, 0, &menu_), noErr); }
  void TearDown() override {
    if (menu_) DisposeMenu(menu_);
  }

  // Fills the menu from the fixture's option and keeps what went to
  // standard error.
  UInt16 populate(const OpenedPPD& ppd, const char* keyword, bool onlyNonConflicting, UInt32 command = 'Obin') {
    // The capture encloses just the fill, so stderr_ holds that call's lines and nothing from
    // opening the PPD. GoogleTest allows one stderr capture at a time, so a test must not call
    // this inside a capture of its own.
    String key(keyword);
    ::testing::internal::CaptureStderr();
    UInt16 count = PPDPopulateMenuWithChoices(menu_, ppd.get(), key.get(), command, onlyNonConflicting);
    stderr_ = ::testing::internal::GetCapturedStderr();
    return count;
  }
  std::vector<MenuItem> items() const { return ppdtest::menuItems(menu_); }

  MenuRef menu_ = nullptr;
  std::string stderr_;
};

TEST_F(ChoiceMenu, ListsTheMappedChoicesInPPDOrder) {
  OpenedPPD ppd("Orvel-StdFinisher.ppd");
  // Mailbox9 is among the PPD's choices but has no value in the table, so it is neither shown nor
  // counted: the 6 is the true number of items. This differs from the setting-map fills, where
  // gated rows count.
  EXPECT_EQ(populate(ppd, "OutputBin", false), 6);
  EXPECT_EQ(items(), (std::vector<MenuItem>{{"Automatic", 'Obin', 1},
                                            {"Top Tray", 'Obin', 2},
                                            {"Stacker Tray", 'Obin', 4},
                                            {"Booklet Tray", 'Obin', 7},
                                            {"Finisher Tray", 'Obin', 23},
                                            {"Printer Default", 'Obin', kPrinterDefault}}));
  EXPECT_EQ(stderr_, "Skipped unrecognized choice in PPD: Mailbox9\n");
}

TEST_F(ChoiceMenu, DuplicateMapEntriesGiveEachChoiceItsFirstValue) {
  OpenedPPD ppd("Orvel-StdFinisher.ppd");
  // Command 0 is passed, so the items carry none. CardStock has more than one entry in the table,
  // and the first one, 12, is the value it gets.
  EXPECT_EQ(populate(ppd, "MediaType", false, 0), 5);
  EXPECT_EQ(items(), (std::vector<MenuItem>{{"Printer Default", 0, 23},
                                            {"Plain", 0, 1},
                                            {"Card Stock", 0, 12},
                                            {"Card Stock (Front)", 0, 43},
                                            {"Light Glossy", 0, 29}}));
  EXPECT_EQ(stderr_, "");
}

TEST_F(ChoiceMenu, WithoutTheFilterTheMarksStayAsTheyWere) {
  OpenedPPD ppd("Orvel-StdFinisher.ppd");
  // One option is marked and another left unmarked. "Top" surviving shows that no choice was
  // tried, and the empty Option2 shows that the defaults were not marked either.
  ppdMarkOption(ppd.get(), "OutputBin", "Top");
  populate(ppd, "OutputBin", false);
  EXPECT_EQ(ppd.marked("OutputBin"), "Top");
  EXPECT_EQ(ppd.marked("Option2"), "");
}

TEST_F(ChoiceMenu, TheFilterLeavesOutChoicesThatConflictWithTheDefaults) {
  OpenedPPD ppd("Orvel-StdFinisher.ppd");  // no booklet maker: "Booklet" conflicts
  // Standard is not the default media type. Marking it beforehand lets the end of the test tell
  // "defaults marked again" from "marks left untouched".
  ppdMarkOption(ppd.get(), "MediaType", "Standard");
  // Of the six mapped choices, only the booklet tray conflicts, which leaves 5.
  EXPECT_EQ(populate(ppd, "OutputBin", true), 5);
  EXPECT_EQ(items(), (std::vector<MenuItem>{{"Automatic", 'Obin', 1},
                                            {"Top Tray", 'Obin', 2},
                                            {"Stacker Tray", 'Obin', 4},
                                            {"Finisher Tray", 'Obin', 23},
                                            {"Printer Default", 'Obin', kPrinterDefault}}));
  // A conflicting choice goes without a line; an unknown one still has its.
  EXPECT_EQ(stderr_, "Skipped unrecognized choice in PPD: Mailbox9\n");
  // Counting the conflicts leaves the PPD with its defaults, not with the
  // last choice tried.
  EXPECT_EQ(ppd.marked("OutputBin"), "Auto");
  // The mark set before the fill is lost, so a caller that needs its own marks has to set them
  // again after a filtered fill.
  EXPECT_EQ(ppd.marked("MediaType"), "CardStock");
  EXPECT_EQ(ppd.marked("Option2"), "False");
}

// The same option and filter as above, on a PPD where the booklet tray does not conflict: it is
// back in fourth place with value 7, so the filter depends on the PPD's installed options and not
// on a fixed list.
TEST_F(ChoiceMenu, TheFilterKeepsWhatTheInstalledOptionsAllow) {
  OpenedPPD ppd("Orvel-KNQ.ppd");  // booklet maker installed
  EXPECT_EQ(populate(ppd, "OutputBin", true), 6);
  EXPECT_EQ(items()[3], (MenuItem{"Booklet Tray", 'Obin', 7}));
}

TEST_F(ChoiceMenu, AMissingOptionEmptiesTheMenuAndSaysSo) {
  OpenedPPD ppd("Orvel-StdFinisher.ppd");
  // The old item makes the clearing visible. A keyword the PPD lacks still empties the menu, while
  // a null argument leaves it alone, as tested further down.
  ASSERT_EQ(AppendMenuItemTextWithCFString(menu_, CFSTR("Old"), 0, 0, nullptr), noErr);
  EXPECT_EQ(populate(ppd, "VKFold", false), 0);
  EXPECT_EQ(CountMenuItems(menu_), 0);
  EXPECT_EQ(stderr_, "Expected PPD option not found: VKFold\n");
}

TEST_F(ChoiceMenu, OldItemsAreReplaced) {
  OpenedPPD ppd("Orvel-StdFinisher.ppd");
  // Four old items against three new ones: a fill that overwrote items in place without clearing
  // would leave "d" behind.
  for (const char* text : {"a", "b", "c", "d"})
    ASSERT_EQ(AppendMenuItemTextWithCFString(menu_, String(text).get(), 0, 0, nullptr), noErr);
  EXPECT_EQ(populate(ppd, "Duplex", false, 'dplx'), 3);
  EXPECT_EQ(items(), (std::vector<MenuItem>{
                         {"Off", 'dplx', 1}, {"Long-Edge Binding", 'dplx', 2}, {"Short-Edge Binding", 'dplx', 3}}));
}

TEST_F(ChoiceMenu, AChoiceTextThatDoesNotReadShowsItsKeyword) {
  OpenedPPD ppd("Orvel-UnknownEncoding.ppd");
  // The None choice has no readable text in this fixture, yet it stays in the menu with its value
  // 1, because values are looked up by keyword and do not depend on the text.
  EXPECT_EQ(populate(ppd, "Duplex", false, 'dplx'), 3);
  EXPECT_EQ(items(), (std::vector<MenuItem>{
                         {"None", 'dplx', 1}, {"Long-Edge Binding", 'dplx', 2}, {"Short-Edge Binding", 'dplx', 3}}));
}

// Option1 is in the PPD but not in the value table, so each of its choices is reported in PPD
// order. A keyword missing from the PPD, such as VKFold, gives one line about the option instead.
TEST_F(ChoiceMenu, AnOptionTheTableDoesNotKnowListsNothing) {
  OpenedPPD ppd("Orvel-StdFinisher.ppd");
  EXPECT_EQ(populate(ppd, "Option1", false), 0);
  EXPECT_EQ(stderr_,
            "Skipped unrecognized choice in PPD: None\n"
            "Skipped unrecognized choice in PPD: StdFinisher\n"
            "Skipped unrecognized choice in PPD: KNQ\n");
}

TEST_F(ChoiceMenu, NullArgumentsLeaveTheMenuAlone) {
  OpenedPPD ppd("Orvel-StdFinisher.ppd");
  ASSERT_EQ(AppendMenuItemTextWithCFString(menu_, CFSTR("Old"), 0, 0, nullptr), noErr);
  // The filter is switched on in these calls because it is what would mark defaults. The empty
  // Duplex mark at the end then shows that they return before touching the PPD.
  EXPECT_EQ(PPDPopulateMenuWithChoices(nullptr, ppd.get(), CFSTR("Duplex"), 0, true), 0);
  EXPECT_EQ(PPDPopulateMenuWithChoices(menu_, nullptr, CFSTR("Duplex"), 0, true), 0);
  EXPECT_EQ(PPDPopulateMenuWithChoices(menu_, ppd.get(), nullptr, 0, true), 0);
  EXPECT_EQ(CountMenuItems(menu_), 1);
  EXPECT_EQ(ppd.marked("Duplex"), "");  // nothing was marked either
}

class ChoicePopup : public ::testing::Test {
 protected:
  // The popup is made without a title and with an empty menu, so the items found later come from
  // the fills under test.
  void SetUp() override {
    Rect bounds = {100, 100, 500, 600};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, &window_), noErr);
    Rect popupBounds = {10, 10, 30, 200};
    ASSERT_EQ(CreatePopupButtonControl(window_, &popupBounds, nullptr, 0, false, 0, 0, 0, &popup_), noErr);
  }
  // The popup goes with its window, and its menu is never disposed of here, unlike the
  // free-standing menu of ChoiceMenu.
  void TearDown() override {
    if (window_) DisposeWindow(window_);
  }
  // The control is asked for its menu on each call, so the tests look at the menu it holds after
  // the fill. If the request fails, the result stays null.
  MenuRef menu() const {
    MenuRef m = nullptr;
    GetControlData(popup_, kControlEntireControl, kControlPopupButtonMenuRefTag, sizeof m, &m, nullptr);
    return m;
  }
  WindowRef window_ = nullptr;
  ControlRef popup_ = nullptr;
};

TEST_F(ChoicePopup, FillsThePopupsMenuWithoutCommandsAndSetsItsMaximum) {
  OpenedPPD ppd("Orvel-StdFinisher.ppd");
  // All four choices are mapped, so the count, the control's maximum and the number of items
  // agree. Bypass Tray's 100 shows that the values are not menu positions.
  EXPECT_EQ(PPDPopulatePopupWithChoices(popup_, ppd.get(), CFSTR("InputSlot"), false), 4);
  EXPECT_EQ(GetControl32BitMaximum(popup_), 4);
  EXPECT_EQ(ppdtest::menuItems(menu()), (std::vector<MenuItem>{{"Auto Select", 0, 0},
                                                               {"Tray 1", 0, 1},
                                                               {"Tray 2", 0, 2},
                                                               {"Bypass Tray", 0, 100}}));
  ::testing::internal::CaptureStderr();
  // The popup is still full from the first fill. The 0 and the message are the same as for a plain
  // menu, so the popup version reports a missing option in the same way, with the filter on as
  // well.
  EXPECT_EQ(PPDPopulatePopupWithChoices(popup_, ppd.get(), CFSTR("VKFold"), true), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Expected PPD option not found: VKFold\n");
}

TEST_F(ChoicePopup, NullArgumentsAnswerZero) {
  OpenedPPD ppd("Orvel-StdFinisher.ppd");
  EXPECT_EQ(PPDPopulatePopupWithChoices(nullptr, ppd.get(), CFSTR("Duplex"), false), 0);
  EXPECT_EQ(PPDPopulatePopupWithChoices(popup_, nullptr, CFSTR("Duplex"), false), 0);
  EXPECT_EQ(PPDPopulatePopupWithChoices(popup_, ppd.get(), nullptr, false), 0);
  // The popup has not been filled in this test, so an empty menu means that none of the three
  // calls added an item.
  EXPECT_EQ(CountMenuItems(menu()), 0);
}

// ---- The ticket's PPD dictionary ------------------------------------------

TEST(TicketChoice, IsStoredInTheTicketsPPDDictionary) {
  Ticket ticket;
  PPDSetCurrentChoice(ticket.get(), CFSTR("Duplex"), CFSTR("DuplexTumble"));
  PPDSetCurrentChoice(ticket.get(), CFSTR("OutputBin"), CFSTR("Top"));
  // Duplex is stored a second time on purpose: the later choice replaces the earlier one, which
  // leaves two entries and not three.
  PPDSetCurrentChoice(ticket.get(), CFSTR("Duplex"), CFSTR("None"));
  CFMutableDictionaryRef dict = ticket.ppdDict();
  ASSERT_NE(dict, nullptr);
  EXPECT_EQ(CFDictionaryGetCount(dict), 2);
  EXPECT_EQ(utf8(static_cast<CFStringRef>(CFDictionaryGetValue(dict, CFSTR("Duplex")))), "None");
  EXPECT_EQ(utf8(static_cast<CFStringRef>(CFDictionaryGetValue(dict, CFSTR("OutputBin")))), "Top");
}

TEST(TicketChoice, NullArgumentsOrNoPPDDictionaryStoreNothing) {
  Ticket ticket;
  // This ticket does have a PPD dictionary, so its staying empty is due to the null arguments and
  // not to a missing place to store them.
  PPDSetCurrentChoice(ticket.get(), nullptr, CFSTR("None"));
  PPDSetCurrentChoice(ticket.get(), CFSTR("Duplex"), nullptr);
  PPDSetCurrentChoice(nullptr, CFSTR("Duplex"), CFSTR("None"));
  EXPECT_EQ(CFDictionaryGetCount(ticket.ppdDict()), 0);

  PMTicketRef pageFormat = nullptr;
  ASSERT_EQ(PMTicketCreate(nullptr, kPMPageFormatTicket, CFSTR("ppd-test"), &pageFormat), kPMNoError);
  CFMutableDictionaryRef dict = nullptr;
  // This secures the starting point: a page format ticket made this way has no PPD dictionary. The
  // same call after PPDSetCurrentChoice must give the same answer, which shows that storing a
  // choice does not create one.
  ASSERT_EQ(PMTicketGetPPDDict(pageFormat, kPMTopLevel, kPMTopLevel, &dict), kPMKeyNotFound);
  PPDSetCurrentChoice(pageFormat, CFSTR("Duplex"), CFSTR("None"));  // no dictionary: nothing happens
  EXPECT_EQ(PMTicketGetPPDDict(pageFormat, kPMTopLevel, kPMTopLevel, &dict), kPMKeyNotFound);
  EXPECT_EQ(dict, nullptr);

  // Reading from such a ticket falls back to the PPD's default.
  OpenedPPD ppd("Orvel-StdFinisher.ppd");
  // 99 is no value of Duplex here, so the 1 below must have been written. It belongs to None, this
  // PPD's default.
  SInt32 value = 99;
  PPDGetTicketValueForChoiceOrDefault(ppd.get(), pageFormat, CFSTR("Duplex"), &value);
  EXPECT_EQ(value, 1);
  // The ticket was created directly and not through the Ticket helper, so the test has to release
  // it.
  PMTicketRelease(pageFormat);
}

// What PPDGetTicketValueForChoiceOrDefault reads from a ticket whose PPD
// dictionary holds `stored` under the keyword (nullptr: no entry), over the
// StdFinisher fixture.
struct TicketValueCase {
  // The stored objects are constant strings or kCFBooleanTrue, which live as long as the process,
  // so no case has to release one. When withTicket is false the entry is still put into the
  // ticket, but the call gets a null ticket and must use the PPD's default.
  const char* name;
  const char* keyword;
  CFTypeRef stored;
  bool withTicket;
  SInt32 expected;  // 99: untouched
};

void PrintTo(const TicketValueCase& c, std::ostream* os) { *os << c.name; }

class TicketValue : public ::testing::TestWithParam<TicketValueCase> {};

TEST_P(TicketValue, ComesFromTheTicketElseThePPDDefault) {
  OpenedPPD ppd("Orvel-StdFinisher.ppd");
  Ticket ticket;
  String keyword(GetParam().keyword);
  // The entry is written straight into the dictionary and not through PPDSetCurrentChoice, which
  // takes a string, so a case can also store an object of another type.
  if (GetParam().stored) CFDictionarySetValue(ticket.ppdDict(), keyword.get(), GetParam().stored);
  SInt32 value = 99;
  PPDGetTicketValueForChoiceOrDefault(ppd.get(), GetParam().withTicket ? ticket.get() : nullptr, keyword.get(),
                                      &value);
  EXPECT_EQ(value, GetParam().expected);
  if (GetParam().stored) {  // the ticket keeps its entry
    // This compares pointers, so it asks for the very object that was stored and not merely an
    // equal one: reading must not replace or normalise the entry.
    EXPECT_EQ(CFDictionaryGetValue(ticket.ppdDict(), keyword.get()), GetParam().stored);
  }
}

// The choice comes from a string entry in the ticket, else from the PPD's default. If the table
// doesn't list that choice the value is -1, and with no choice at all the variable is untouched.
// BiFold reads as 43 although the PPD lacks VKFold, so a ticket entry needs no matching PPD
// option; without the entry the same keyword leaves 99.
INSTANTIATE_TEST_SUITE_P(
    StdFinisher, TicketValue,
    ::testing::Values(TicketValueCase{"TicketChoice", "Duplex", CFSTR("DuplexTumble"), true, 3},
                      TicketValueCase{"DefaultWithoutEntry", "Duplex", nullptr, true, 1},
                      TicketValueCase{"DefaultWithoutTicket", "Duplex", CFSTR("DuplexTumble"), false, 1},
                      TicketValueCase{"DuplicateChoiceReadsFirstValue", "MediaType", CFSTR("CardStock"), true, 12},
                      TicketValueCase{"DefaultOfDuplicateChoice", "MediaType", nullptr, true, 12},
                      TicketValueCase{"DefaultTray", "InputSlot", nullptr, true, 2},
                      TicketValueCase{"UnlistedChoice", "OutputBin", CFSTR("Mailbox9"), true, -1},
                      TicketValueCase{"UnlistedKeyword", "PageRegion", nullptr, true, -1},
                      TicketValueCase{"UnlistedKeywordFromTicket", "Option1", CFSTR("KNQ"), true, -1},
                      TicketValueCase{"NeitherEntryNorOption", "VKFold", nullptr, true, 99},
                      TicketValueCase{"EntryOfAnotherTypeFallsBackToTheDefault", "Duplex", kCFBooleanTrue, true, 1},
                      TicketValueCase{"EntryWithoutPPDOption", "VKFold", CFSTR("BiFold"), true, 43}),
    [](const ::testing::TestParamInfo<TicketValueCase>& info) { return std::string(info.param.name); });

}  // namespace
