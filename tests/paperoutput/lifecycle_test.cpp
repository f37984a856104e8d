// The Paper/Output panel's entry points: the interface table, Prologue's
// defaults, the NULL and missing-ticket answers, Close keeping the summary
// views' places, two panes sharing the process's named-paper lists, and the
// delayed print time's default across daylight-saving changes.
#include <time.h>

#include <chrono>
#include <memory>

#include "paperoutput/PaperOutputFixtures.h"
#include "services/TicketAccess.h"
#include "stock/StockLibrary.h"

namespace {

using namespace potest;

PMPDEContext asPDE(_PaperOutputContext* c) { return reinterpret_cast<PMPDEContext>(c); }

TEST_F(PaperOutputTest, TheInterfaceTableHoldsTheSevenEntryPoints) {
  PDEPanelInterface* panel = nullptr;
  ASSERT_EQ(GetPaperOutputPanelInterface(&panel), noErr);
  ASSERT_NE(panel, nullptr);
  // The host calls the panel through this table, so each slot is compared with the address of the
  // function it must hold.
  const PDEPanelInterfaceTable* table = panel->vtable;
  EXPECT_EQ(table->plugInHeader.Retain, nullptr);
  EXPECT_EQ(table->plugInHeader.Release, nullptr);
  EXPECT_EQ(table->plugInHeader.GetAPIVersion, nullptr);
  EXPECT_EQ(table->Prologue, &PaperOutputPrologue);
  EXPECT_EQ(table->Initialize, &PaperOutputInitialize);
  EXPECT_EQ(table->Sync, &PaperOutputSync);
  EXPECT_EQ(table->GetSummaryText, &PaperOutputGetSummaryText);
  EXPECT_EQ(table->Open, &PaperOutputOpen);
  EXPECT_EQ(table->Close, &PaperOutputClose);
  EXPECT_EQ(table->Terminate, &PaperOutputTerminate);
  // Every call answers the same object: the host never frees it.
  PDEPanelInterface* again = nullptr;
  ASSERT_EQ(GetPaperOutputPanelInterface(&again), noErr);
  EXPECT_EQ(again, panel);
}

TEST_F(PaperOutputTest, PrologueSetsTheDefaults) {
  PMPDEContext made = nullptr;
  OSType creator = 0;
  CFStringRef kind = nullptr, title = nullptr;
  // Set to 7 so that the zeros checked below must have been written by Prologue.
  UInt32 h = 7, v = 7;
  ASSERT_EQ(PaperOutputPrologue(&made, &creator, &kind, &title, &h, &v), noErr);
  auto* c = reinterpret_cast<_PaperOutputContext*>(made);
  // A new pane takes the process's global at once, in place of the fixture's own context.
  EXPECT_EQ(_paperOutputContext, c);
  EXPECT_EQ(creator, static_cast<OSType>('Vshl'));
  EXPECT_EQ(utf8(kind), "com.orvel.print.pde.orvelfeatureskind");
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(v, 0u);

  const _PaperOutputContext& d = *c;
  EXPECT_EQ(utf8(d.SavedJobName), "");
  EXPECT_EQ(utf8(d.defaultJobLocation), "file:///job-repository/");
  EXPECT_EQ(d.SavedJobLocation, nullptr);
  EXPECT_EQ(utf8(d.FinishingCustom), "");
  EXPECT_EQ(d.FinishingOffsetPagesPerSubset, 1);
  EXPECT_EQ(d.padBackCoverIndex, 1);
  EXPECT_EQ(d.PadBackCover, nullptr);
  EXPECT_EQ(d.FinishingHolePunchValue, 1);
  EXPECT_EQ(d.FinishingOutputDestination, 1);
  EXPECT_TRUE(d.UseJobName);
  EXPECT_TRUE(d.useDefaultLocation);
  EXPECT_FALSE(d.securePrint);
  EXPECT_EQ(d.Gutter, 24);
  EXPECT_EQ(d.Creep, 0);
  EXPECT_EQ(d.BookletLayout, 2);
  EXPECT_EQ(d.FinishingSquareFoldValue, 64);
  EXPECT_TRUE(d.squareFoldTrimAllowed);
  EXPECT_EQ(d.trimUnits, 68);
  EXPECT_EQ(d.duplexChoice, 1);
  EXPECT_EQ(d.FinishingDuplex, 0);
  EXPECT_EQ(d.bookletNewSize, kSettingMapUnsetValue);
  EXPECT_EQ(d.separatorKind, 0);
  EXPECT_EQ(d.separatorStock, nullptr);
  ASSERT_NE(d.jobTypeDictionary, nullptr);
  EXPECT_EQ(CFDictionaryGetCount(d.jobTypeDictionary), 0);
  ASSERT_NE(d.backgroundForms, nullptr);
  ASSERT_NE(d.jobLevelStock, nullptr);
  EXPECT_EQ(d.jobLevelStock->punched(), 1);
  ASSERT_NE(d.padBackCoverStock, nullptr);
  // The two stocks are separate objects, so a change to one cannot show in the other.
  EXPECT_NE(d.jobLevelStock, d.padBackCoverStock);
  // Tomorrow's local midnight, whichever side of midnight the call fell on.
  LongDateTime before = StartOfNextLocalDay(PlatformGetLongDateTime());
  // The value in before is worked out after Prologue has run. If midnight passed in between, it is
  // one day later than the stored time, hence the second comparison with 86400 seconds added.
  EXPECT_TRUE(d.DelayedPrintTime == before || d.DelayedPrintTime + 86400 == before);
  // The fixture does not hold this context, so the test ends it itself.
  EXPECT_EQ(PaperOutputTerminate(made, noErr), noErr);
}

TEST_F(PaperOutputTest, NullArgumentsAreAnswered) {
  // These are markers, not real pointers, and are not followed. Finding nullptr afterwards proves
  // that the call cleared its outputs, even when it returns an error.
  CFArrayRef titles = reinterpret_cast<CFArrayRef>(1), summaries = reinterpret_cast<CFArrayRef>(1);
  EXPECT_EQ(PaperOutputGetSummaryText(nullptr, &titles, &summaries), -9530);
  EXPECT_EQ(titles, nullptr);
  EXPECT_EQ(summaries, nullptr);
  titles = summaries = reinterpret_cast<CFArrayRef>(1);
  // With a real context the call succeeds but supplies no text.
  EXPECT_EQ(PaperOutputGetSummaryText(asPDE(context_), &titles, &summaries), noErr);
  EXPECT_EQ(titles, nullptr);
  EXPECT_EQ(summaries, nullptr);

  EXPECT_EQ(PaperOutputInitialize(nullptr, nullptr, nullptr, nullptr, session_), -9530);
  EXPECT_EQ(PaperOutputInitialize(asPDE(context_), nullptr, nullptr, nullptr, nullptr), -9530);
  // Sync answers a null context and a null session alike with kPMInvalidPrintSession, while the
  // other entry points here answer -9530.
  EXPECT_EQ(PaperOutputSync(nullptr, session_, 1), kPMInvalidPrintSession);
  EXPECT_EQ(PaperOutputSync(asPDE(context_), nullptr, 1), kPMInvalidPrintSession);
  EXPECT_EQ(PaperOutputClose(nullptr), -9530);
  EXPECT_EQ(PaperOutputTerminate(nullptr, noErr), -9530);
}

TEST_F(PaperOutputTest, SyncGoesThroughTheSessionsTicket) {
  PMTicketRef sessionTicket = nullptr;
  ASSERT_EQ(GetTicketFromSession(session_, kPDE_PMPrintSettingsRef, &sessionTicket), noErr);
  ASSERT_NE(sessionTicket, nullptr);
  context_->FinishingOptions = kFinishingOneStaple;
  // Direction 0 writes the context into the session's print-settings ticket; direction 1, used
  // below, reads the ticket back into the context.
  ASSERT_EQ(PaperOutputSync(asPDE(context_), session_, 0), noErr);
  EXPECT_EQ(number(sessionTicket, kFinishingOptionsKey), 4);

  setIndex(sessionTicket, kFinishingOptionsKey, 9);
  ASSERT_EQ(PaperOutputSync(asPDE(context_), session_, 1), noErr);
  EXPECT_EQ(context_->FinishingOptions, 9);

  // Another direction does nothing more.
  setIndex(sessionTicket, kFinishingOptionsKey, 25);
  EXPECT_EQ(PaperOutputSync(asPDE(context_), session_, 2), noErr);
  EXPECT_EQ(context_->FinishingOptions, 9);
}

TEST_F(PaperOutputTest, ASessionWithoutTicketChangesNothing) {
  PMPrintSession bare = nullptr;
  ASSERT_EQ(PMCreateSession(&bare), kPMNoError);
  // Puts null in place of the print settings, so Sync finds no ticket to read. The 4 set next must
  // survive the failed call.
  ASSERT_EQ(PMSessionSetDataInSession(bare, kPDE_PMPrintSettingsRef, nullptr), kPMNoError);
  context_->FinishingOptions = 4;
  EXPECT_NE(PaperOutputSync(asPDE(context_), bare, 1), noErr);
  EXPECT_EQ(context_->FinishingOptions, 4);
  PMRelease(bare);
}

TEST_F(PaperOutputTest, CloseKeepsTheSummaryViewsPlaces) {
  WindowRef window = nullptr;
  Rect bounds = {0, 0, 300, 400};
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window), noErr);
  // A Rect is top, left, bottom, right, so paper has top 10 and right 220, and finishing has top
  // 100 and bottom 160.
  Rect paper = {10, 20, 60, 220}, finishing = {100, 20, 160, 220};
  ASSERT_EQ(CreateUserPaneControl(window, &paper, 0, &context_->paperSummaryView), noErr);
  ASSERT_EQ(CreateUserPaneControl(window, &finishing, 0, &context_->finishingSummaryView), noErr);
  // Close has to take the bounds while the controls still exist and then clear the pointers, which
  // would otherwise outlive the window's controls.
  ASSERT_EQ(PaperOutputClose(asPDE(context_)), noErr);
  EXPECT_EQ(context_->paperSummaryView, nullptr);
  EXPECT_EQ(context_->finishingSummaryView, nullptr);
  EXPECT_EQ(context_->paperSummaryBounds.top, 10);
  EXPECT_EQ(context_->paperSummaryBounds.right, 220);
  EXPECT_EQ(context_->finishingSummaryBounds.top, 100);
  EXPECT_EQ(context_->finishingSummaryBounds.bottom, 160);
  // A read while closed leaves the views alone.
  EXPECT_EQ(read(), noErr);
  EXPECT_EQ(context_->paperSummaryView, nullptr);
  DisposeWindow(window);
}

TEST_F(PaperOutputTest, TwoPanesShareTheNamedPaperLists) {
  _PaperOutputContext* second = makeContext();
  ASSERT_EQ(PaperOutputInitialize(asPDE(context_), nullptr, nullptr, nullptr, session_), noErr);
  // Kept for comparison: the second Initialize must reuse this list and not make another.
  StockLibraryList* list = _stockLibraryList;
  ASSERT_NE(list, nullptr);
  ASSERT_NE(_stockLibraryOrderList, nullptr);
  EXPECT_EQ(currentStockLibraryList, list);
  ASSERT_EQ(PaperOutputInitialize(asPDE(second), nullptr, nullptr, nullptr, session_), noErr);
  EXPECT_EQ(_stockLibraryList, list);
  EXPECT_EQ(_paperOutputContext, second);

  // The second pane goes first: the first pane keeps the lists and becomes
  // the process's pane again.
  terminate(second);
  EXPECT_EQ(_stockLibraryList, list);
  EXPECT_NE(_stockLibraryOrderList, nullptr);
  EXPECT_EQ(currentStockLibraryList, list);
  EXPECT_EQ(_paperOutputContext, context_);

  terminate(context_);
  // Cleared so that the fixture does not terminate the same context a second time.
  context_ = nullptr;
  EXPECT_EQ(_stockLibraryList, nullptr);
  EXPECT_EQ(_stockLibraryOrderList, nullptr);
  EXPECT_EQ(currentStockLibraryList, nullptr);
  EXPECT_EQ(_paperOutputContext, nullptr);
}

// ---- The delayed print time -----------------------------------------------------

// Seconds from 1904-01-01 to the date's midnight, counted by the standard
// library's calendar.
LongDateTime midnight(int y, unsigned m, unsigned d) {
  using namespace std::chrono;
  auto days = sys_days(year(y) / month(m) / day(d)) - sys_days(year(1904) / January / 1);
  // LongDateTime counts local clock time, so a calendar day is 86400 seconds even when the clocks
  // change: 2 January 1904 gives 86400. The day count is widened before the multiplication because
  // present-day results do not fit in a signed 32-bit number.
  return static_cast<LongDateTime>(days.count()) * 86400;
}

SInt64 unixTime(int y, unsigned m, unsigned d, int h, int min) {
  using namespace std::chrono;
  return duration_cast<seconds>((sys_days(year(y) / month(m) / day(d)) + hours(h) + minutes(min)).time_since_epoch())
      .count();
}

// The time zone named for the object's life.
class PinnedTimeZone {
 public:
  // The C library reads TZ again only when told to, hence tzset after the variable is set.
  explicit PinnedTimeZone(const char* zone) : tz_(std::make_unique<ScopedEnv>("TZ", zone)) { tzset(); }
  ~PinnedTimeZone() {
    // The variable must be restored before tzset. Left to the member's own destruction, which
    // comes after this body, it would be too late and the library would keep the pinned zone.
    tz_.reset();
    tzset();
  }

 private:
  std::unique_ptr<ScopedEnv> tz_;
};

TEST(DelayedPrintTime, IsTheNextLocalMidnightAcrossDaylightSavingChanges) {
  PinnedTimeZone zone("Europe/Berlin");
  struct Case {
    const char* name;
    SInt64 moment;  // UTC
    LongDateTime expected;
  };
  // Berlin is one hour ahead of UTC in winter and two in summer, changing at 01:00 UTC. So 22:30
  // UTC on 30 March is 23:30 local and the next midnight is the 31st, but 22:30 UTC on 31 March is
  // already 00:30 on 1 April, giving 2 April. On 27 October 00:30 and 01:30 UTC both read 02:30
  // locally and share one answer.
  const Case cases[] = {
      {"the evening before spring forward", unixTime(2024, 3, 30, 22, 30), midnight(2024, 3, 31)},
      {"the hour after the clocks went forward", unixTime(2024, 3, 31, 1, 30), midnight(2024, 4, 1)},
      {"just after local midnight in summer time", unixTime(2024, 3, 31, 22, 30), midnight(2024, 4, 2)},
      {"the first 02:30 of fall back", unixTime(2024, 10, 27, 0, 30), midnight(2024, 10, 28)},
      {"the second 02:30 of fall back", unixTime(2024, 10, 27, 1, 30), midnight(2024, 10, 28)},
      {"the last second of the day", unixTime(2024, 10, 27, 22, 59) + 59, midnight(2024, 10, 28)},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    LongDateTime next = StartOfNextLocalDay(PlatformLongDateTimeFromUnixTime(row.moment));
    EXPECT_EQ(next, row.expected);
    // A remainder of 0 means exactly midnight. Adding 24 real hours to a midnight would land an
    // hour off on a day of 23 or 25 hours.
    EXPECT_EQ(next % 86400, 0);
  }
}

}  // namespace
