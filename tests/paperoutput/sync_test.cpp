// The Paper/Output panel's ticket synchronisation: what a read makes of a
// ticket (missing keys, the booklet, the three duplex sources, the subset,
// the job-type dictionary present, absent or of the wrong type, the keys
// written back), what a write leaves in the ticket (the exact key set, the
// types and 32-bit widths, the clients, the removals; before and after the
// panel was shown; per job type), a stable round trip, the booklet's hold
// on the job's paper size, and a failed write reported.
#include <functional>
#include <set>

#include "paperoutput/PaperOutputFixtures.h"
#include "panels/BackgroundFormsOptions.h"
#include "stock/StockMaps.h"

namespace {

using namespace potest;

// The client under which the write is expected to store its entries; the forced-size, gutter and
// creep keys are the checked exceptions and carry "V".
const std::string kManager = "com.orvel.printingmanager";

// ---- Read -------------------------------------------------------------------

struct ReadCase {
  // fill prepares an empty ticket, the sync reads it into a context, and check looks at the
  // fields. Both are functions of their own, so an ASSERT inside one leaves that function and not
  // the whole test.
  const char* name;
  std::function<void(PMTicketRef)> fill;
  std::function<void(const _PaperOutputContext&)> check;
};

// The CFType callbacks make the dictionary retain what is put in, so callers may release their
// values right after. The caller owns the dictionary itself.
CFMutableDictionaryRef newDict() {
  return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

void putNumber(CFMutableDictionaryRef d, CFStringRef key, SInt32 v) {
  CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &v);
  CFDictionarySetValue(d, key, n);
  CFRelease(n);
}

// The dictionary is filled before it is set, so a case does not depend on whether the ticket keeps
// a copy or the object itself.
void putJobType(PMTicketRef t, const std::function<void(CFMutableDictionaryRef)>& fill) {
  Owned<CFMutableDictionaryRef> d(newDict());
  fill(d);
  setItem(t, kJobTypeKey, d);
}

void putStock(PMTicketRef t, CFStringRef key, SInt32 size) {
  Owned<CFMutableDictionaryRef> d(newDict());
  putNumber(d, CFSTR("Size"), size);
  putNumber(d, CFSTR("Type"), 1);
  setItem(t, key, d);
}

// The test loop puts 4 into the pages per subset, 1234 into the delayed print time and 33 into the
// gutter before the read. A check that expects one of these numbers shows that the read left the
// field alone.
const ReadCase kReadCases[] = {
    {"an empty ticket gives the documented values", [](PMTicketRef) {},
     [](const _PaperOutputContext& c) {
       // With no keys at all the read still sets these fields, for example the job type to 1 and
       // the destination to 19. Booklet layout 2 is off; a stored boolean true gives 1.
       EXPECT_EQ(c.JobType, 1);
       EXPECT_EQ(c.FinishingOutputColor, 2);
       EXPECT_EQ(c.FinishingOutputDestination, 19);
       EXPECT_EQ(c.BookletLayout, 2);
       EXPECT_EQ(c.FinishingOffset, 1);
       EXPECT_EQ(c.FinishingOptions, 0);
       for (SInt32 v : {c.FinishingOffsetEnableSubset, c.FinishingSlipSheet, c.FinishingFoldValue,
                        c.FinishingZFoldValue, c.FinishingHolePunchValue, c.FinishingHolePunchOptions,
                        c.FinishingStaple1Value, c.FinishingStaple2Value, c.FinishingStapleCenterValue,
                        c.FinishingBindValue, c.FinishingCoilPunchValue})
         EXPECT_EQ(v, 0);
       EXPECT_EQ(utf8(c.FinishingCustom), "");
       EXPECT_TRUE(c.UseJobName);
       // Without a job-type dictionary the name is made empty and the location gets its default
       // path. A dictionary that is there but lacks the keys gives null strings and turns
       // useDefaultLocation on instead.
       EXPECT_EQ(utf8(c.SavedJobName), "");
       EXPECT_EQ(utf8(c.SavedJobLocation), "file:///job-repository/");
       EXPECT_FALSE(c.useDefaultLocation);
       EXPECT_EQ(c.SaveDisposition, 1);
       EXPECT_EQ(c.MediaType, kSettingMapUnsetValue);
       EXPECT_FALSE(c.securePrint);
       EXPECT_EQ(c.SecurePrintPassword, nullptr);
       EXPECT_FALSE(c.squareFoldEnabled);
       EXPECT_FALSE(c.trimEnabled);
       EXPECT_FALSE(c.padsEnabled);
       EXPECT_EQ(c.FinishingDuplex, 1);  // the fixture PPD's default "None"
       EXPECT_EQ(c.jobLevelStock->punched(), 1);
     }},
    {"booklet on reads its keys and prints short edge",
     [](PMTicketRef t) {
       // The force flag decides whether the stock's size 5 is taken as the booklet's new size. The
       // stored duplex 2 is read as 3, since a booklet turns on the short edge.
       setBool(t, kBookletLayoutKey, true);
       setIndex(t, kBookletDrawOutlinesKey, 2);
       setBool(t, kBookletForceNewSizeKey, true);
       putStock(t, kJobLevelStockKey, 5);
       setIndex(t, kGutterKey, 40);
       setIndex(t, kCreepKey, 7);
       setIndex(t, kFinishingDuplexKey, 2);
     },
     [](const _PaperOutputContext& c) {
       EXPECT_EQ(c.BookletLayout, 1);
       EXPECT_EQ(c.BookletDrawOutlines, 2);
       EXPECT_EQ(c.bookletNewSize, 5);
       EXPECT_EQ(c.Gutter, 40);
       EXPECT_EQ(c.Creep, 7);
       EXPECT_EQ(c.FinishingDuplex, 3);
     }},
    {"booklet on without gutter or creep reads 24 and 0; no forced size keeps the field",
     [](PMTicketRef t) {
       // The stock has size 5 here too, but without the force flag bookletNewSize stays unset. The
       // gutter is set to 24 over the 33 put in beforehand, so a missing key is not the same as an
       // unread one.
       setBool(t, kBookletLayoutKey, true);
       putStock(t, kJobLevelStockKey, 5);
     },
     [](const _PaperOutputContext& c) {
       EXPECT_EQ(c.BookletLayout, 1);
       EXPECT_EQ(c.Gutter, 24);
       EXPECT_EQ(c.Creep, 0);
       EXPECT_EQ(c.bookletNewSize, kSettingMapUnsetValue);
     }},
    {"booklet false leaves the other booklet fields alone",
     [](PMTicketRef t) {
       // The gutter of 40 is in the ticket and yet 33 stays, because the booklet keys are passed
       // over when the layout is false. Duplex 2 is no longer turned into 3.
       setBool(t, kBookletLayoutKey, false);
       setIndex(t, kGutterKey, 40);
       setIndex(t, kFinishingDuplexKey, 2);
     },
     [](const _PaperOutputContext& c) {
       EXPECT_EQ(c.BookletLayout, 2);
       EXPECT_EQ(c.Gutter, 33);
       EXPECT_EQ(c.FinishingDuplex, 2);
     }},
    {"booklet layout of another type counts as missing", [](PMTicketRef t) { setIndex(t, kBookletLayoutKey, 1); },
     [](const _PaperOutputContext& c) { EXPECT_EQ(c.BookletLayout, 2); }},
    {"the panel's duplex key comes first",
     [](PMTicketRef t) {
       // The two keys hold different values, so the result shows which one was used: 3 from the
       // panel's key, not 2 from the print system's.
       setIndex(t, kFinishingDuplexKey, 3);
       setIndex(t, kPMDuplexingKey, 2);
     },
     [](const _PaperOutputContext& c) { EXPECT_EQ(c.FinishingDuplex, 3); }},
    {"the print system's duplex key comes second", [](PMTicketRef t) { setIndex(t, kPMDuplexingKey, 2); },
     [](const _PaperOutputContext& c) { EXPECT_EQ(c.FinishingDuplex, 2); }},
    {"the ticket's PPD choice comes third",
     [](PMTicketRef t) {
       // Setting the choice in the returned dictionary is enough for the read to see it; nothing
       // has to be stored back. "DuplexTumble" reads as 3, as "DuplexNoTumble" is written for 2.
       CFMutableDictionaryRef ppd = nullptr;
       ASSERT_EQ(PMTicketGetPPDDict(t, kPMTopLevel, kPMTopLevel, &ppd), kPMNoError);
       CFDictionarySetValue(ppd, CFSTR("Duplex"), CFSTR("DuplexTumble"));
     },
     [](const _PaperOutputContext& c) { EXPECT_EQ(c.FinishingDuplex, 3); }},
    {"pages per subset are read with the subset on",
     [](PMTicketRef t) {
       // Pages per subset count only with the subset on: 7 is read here, while the next case
       // leaves the flag out and keeps the 4 put in beforehand.
       setIndex(t, kFinishingOffsetEnableSubsetKey, 1);
       setIndex(t, kFinishingOffsetPagesPerSubsetKey, 7);
     },
     [](const _PaperOutputContext& c) {
       EXPECT_EQ(c.FinishingOffsetEnableSubset, 1);
       EXPECT_EQ(c.FinishingOffsetPagesPerSubset, 7);
     }},
    {"pages per subset are not read with the subset off",
     [](PMTicketRef t) { setIndex(t, kFinishingOffsetPagesPerSubsetKey, 7); },
     [](const _PaperOutputContext& c) { EXPECT_EQ(c.FinishingOffsetPagesPerSubset, 4); }},
    {"a stored job-type dictionary gives every field",
     [](PMTicketRef t) {
       putJobType(t, [](CFMutableDictionaryRef d) {
         putNumber(d, CFSTR("MediaType"), 3);
         CFDictionarySetValue(d, CFSTR("UseJobName"), kCFBooleanFalse);
         putNumber(d, CFSTR("JobType"), 3);
         CFDictionarySetValue(d, CFSTR("SavedJobName"), CFSTR("Quarterly"));
         CFDictionarySetValue(d, CFSTR("SavedJobLocation"), CFSTR("file:///jobs/"));
         CFDictionarySetValue(d, CFSTR("SecurePrintPassword"), CFSTR("2468"));
         // 3800000000 is above the signed 32-bit maximum of 2147483647, so a read that narrowed
         // the time would not give it back.
         SInt64 when = 3'800'000'000LL;
         Owned<CFNumberRef> time(CFNumberCreate(nullptr, kCFNumberSInt64Type, &when));
         CFDictionarySetValue(d, CFSTR("DelayedPrintTime"), time);
         putNumber(d, CFSTR("SaveDisposition"), 2);
         CFDictionarySetValue(d, CFSTR("PadEnable"), kCFBooleanTrue);
       });
     },
     [](const _PaperOutputContext& c) {
       EXPECT_EQ(c.MediaType, 3);
       EXPECT_FALSE(c.UseJobName);
       EXPECT_EQ(c.JobType, 3);
       EXPECT_EQ(utf8(c.SavedJobName), "Quarterly");
       EXPECT_EQ(utf8(c.SavedJobLocation), "file:///jobs/");
       EXPECT_FALSE(c.useDefaultLocation);
       // No separate flag is stored: a passcode in the dictionary is what turns secure printing
       // on.
       EXPECT_TRUE(c.securePrint);
       EXPECT_EQ(utf8(c.SecurePrintPassword), "2468");
       EXPECT_EQ(c.DelayedPrintTime, 3'800'000'000LL);
       EXPECT_EQ(c.SaveDisposition, 2);
       EXPECT_TRUE(c.padsEnabled);
     }},
    {"a job-type dictionary without its keys reads the missing values",
     [](PMTicketRef t) { putJobType(t, [](CFMutableDictionaryRef) {}); },
     [](const _PaperOutputContext& c) {
       EXPECT_EQ(c.JobType, 1);
       EXPECT_TRUE(c.UseJobName);
       EXPECT_EQ(c.SavedJobName, nullptr);
       EXPECT_EQ(c.SavedJobLocation, nullptr);
       EXPECT_TRUE(c.useDefaultLocation);
       EXPECT_EQ(c.DelayedPrintTime, 1234);  // unchanged
     }},
    {"a job-type item that is no dictionary is read as a fresh one",
     [](PMTicketRef t) { setItem(t, kJobTypeKey, CFSTR("SavedJob")); },
     [](const _PaperOutputContext& c) {
       // The item has the right key but is a string. The fields come out as for a ticket without
       // the item, and the time keeps its 1234.
       EXPECT_EQ(c.JobType, 1);
       EXPECT_EQ(utf8(c.SavedJobLocation), "file:///job-repository/");
       EXPECT_EQ(c.DelayedPrintTime, 1234);
     }},
    {"a destination is read as stored", [](PMTicketRef t) { setIndex(t, kFinishingOutputDestinationKey, 5); },
     [](const _PaperOutputContext& c) { EXPECT_EQ(c.FinishingOutputDestination, 5); }},
    {"coil punch, square fold, trim and pads are read back",
     [](PMTicketRef t) {
       // 27940 hundredths of a millimetre become a trimLength of 279.4. The back cover is stored
       // as text, and the read finds its index 3 from it. Whether pads are on comes from PadEnable
       // in the job-type dictionary.
       setIndex(t, kFinishingCoilPunchValueKey, 257);
       setIndex(t, kFinishingSquareFoldValueKey, 62);
       setIndex(t, kFinishingTrimLengthValueKey, 27940);
       setIndex(t, kNoOfPadsKey, 3);
       setIndex(t, kPagesPerPadsKey, 50);
       setItem(t, kPadBackCoverKey, CFSTR("Blank Back Cover"));
       putStock(t, kPadLevelStockKey, 4);
       putJobType(t, [](CFMutableDictionaryRef d) { CFDictionarySetValue(d, CFSTR("PadEnable"), kCFBooleanTrue); });
     },
     [](const _PaperOutputContext& c) {
       EXPECT_EQ(c.FinishingCoilPunchValue, 257);
       EXPECT_TRUE(c.squareFoldEnabled);
       EXPECT_EQ(c.FinishingSquareFoldValue, 62);
       EXPECT_TRUE(c.trimEnabled);
       EXPECT_EQ(c.FinishingTrimLengthValue, 27940);
       EXPECT_DOUBLE_EQ(c.trimLength, 279.4);
       EXPECT_TRUE(c.padsEnabled);
       EXPECT_EQ(c.NoOfPads, 3);
       EXPECT_EQ(c.PagesPerPads, 50);
       EXPECT_EQ(utf8(c.PadBackCover), "Blank Back Cover");
       EXPECT_EQ(c.padBackCoverIndex, 3);
       EXPECT_EQ(c.padBackCoverStock->size(), 4);
     }},
    {"square fold and trim stored off read as off",
     [](PMTicketRef t) {
       // -1 is the stored form of off for both. The square fold field then holds 64, between the
       // 63 and 65 that the summary shows as 1 and -1, and not the -1 from the ticket.
       setIndex(t, kFinishingSquareFoldValueKey, -1);
       setIndex(t, kFinishingTrimLengthValueKey, -1);
     },
     [](const _PaperOutputContext& c) {
       EXPECT_FALSE(c.squareFoldEnabled);
       EXPECT_EQ(c.FinishingSquareFoldValue, 64);
       EXPECT_FALSE(c.trimEnabled);
     }},
    {"special pages turn the pads off",
     [](PMTicketRef t) {
       // PadEnable is true, so the false result comes from the front cover. An empty dictionary is
       // enough, as the presence of the key counts.
       putJobType(t, [](CFMutableDictionaryRef d) { CFDictionarySetValue(d, CFSTR("PadEnable"), kCFBooleanTrue); });
       Owned<CFMutableDictionaryRef> cover(newDict());
       setItem(t, kSpecialPagesFrontCoverKey, cover);
     },
     [](const _PaperOutputContext& c) { EXPECT_FALSE(c.padsEnabled); }},
    {"a number of another width is read through the conversion",
     [](PMTicketRef t) {
       // The number is stored with 64 bits although the panel writes its own with 32, so the read
       // has to convert it and not depend on the stored width.
       SInt64 wide = 4;
       Owned<CFNumberRef> n(CFNumberCreate(nullptr, kCFNumberSInt64Type, &wide));
       setItem(t, kFinishingOptionsKey, n);
     },
     [](const _PaperOutputContext& c) { EXPECT_EQ(c.FinishingOptions, 4); }},
};

TEST_F(PaperOutputTest, ReadsEachTicketAsDocumented) {
  for (const ReadCase& row : kReadCases) {
    SCOPED_TRACE(row.name);
    _PaperOutputContext* c = makeContext();
    ASSERT_NE(c, nullptr);
    c->FinishingOffsetPagesPerSubset = 4;
    c->DelayedPrintTime = 1234;
    c->Gutter = 33;
    PMTicketRef t = newTicket();
    row.fill(t);
    // With 1 as the last argument the ticket is read into the context; with 0 the context is
    // written into the ticket.
    ASSERT_EQ(PaperOutputSyncTicket(c, t, 1), noErr);
    row.check(*c);
    terminate(c);
  }
}

// ---- Write ------------------------------------------------------------------

// The keys every write stores, whatever the context holds (the destination
// only while it is not the printer's default).
const std::set<std::string> kAlwaysWritten = {
    "com.orvel.print.JobLevelStock",
    "com.orvel.print.FinishingOutputDestination",
    "com.orvel.print.FinishingOutputColor",
    "com.orvel.print.JobType",
    "com.orvel.print.FinishingOptions",
    "com.orvel.print.FinishingOffset",
    "com.orvel.print.FinishingOffsetEnableSubset",
    "com.orvel.print.FinishingSlipSheet",
    "com.orvel.print.FinishingFoldValue",
    "com.orvel.print.FinishingZFoldValue",
    "com.orvel.print.FinishingSquareFoldValue",
    "com.orvel.print.FinishingTrimLengthValue",
    "com.orvel.print.FinishingCoilPunchValue",
    "com.orvel.print.FinishingHolePunchValue",
    "com.orvel.print.FinishingHolePunchOptions",
    "com.orvel.print.FinishingStaple1Value",
    "com.orvel.print.FinishingStaple2Value",
    "com.orvel.print.FinishingStapleCenterValue",
    "com.orvel.print.FinishingBindValue",
    "com.orvel.print.FinishingCustom",
};

std::set<std::string> with(std::set<std::string> keys, std::initializer_list<const char*> more) {
  for (const char* k : more) keys.insert(k);
  return keys;
}

// As a set the keys compare without regard to their order, and both a missing and an extra key
// make a case fail.
std::set<std::string> keySet(PMTicketRef t) {
  std::vector<std::string> list = keys(t);
  return {list.begin(), list.end()};
}

// set prepares the context, keys must match the ticket exactly, and check looks at the values. The
// key comparison catches an entry that should not be there, which check alone could miss.
struct WriteCase {
  const char* name;
  std::function<void(_PaperOutputContext&)> set;
  std::set<std::string> keys;  // the exact key set of a write into an empty ticket
  std::function<void(PMTicketRef)> check;
};

// The rows copy kAlwaysWritten while the table is initialised, so the set has to stand above it in
// the file.
const WriteCase kWriteCases[] = {
    {"before the panel was shown: no booklet or duplex key",
     [](_PaperOutputContext& c) {
       // The booklet is on and duplex is 2, but c.opened is not set, so neither reaches the ticket
       // as a key. The booklet still acts on the stock: its Size is -12345, and the job's own 4
       // goes under the own-size key.
       c.BookletLayout = kBookletLayoutOn;
       c.FinishingDuplex = 2;
       c.jobLevelStock->setSize(4);
     },
     with(kAlwaysWritten, {"com.orvel.print.JobLevelStockOwnSize"}),
     [](PMTicketRef t) {
       for (const char* key : {"com.orvel.print.FinishingOutputColor", "com.orvel.print.FinishingOptions",
                               "com.orvel.print.FinishingSquareFoldValue", "com.orvel.print.FinishingCustom",
                               "com.orvel.print.JobType"}) {
         SCOPED_TRACE(key);
         EXPECT_EQ(client(t, Owned<CFStringRef>(shelltest::str(key))), kManager);
       }
       for (const char* key : {"com.orvel.print.FinishingOutputDestination", "com.orvel.print.FinishingOptions",
                               "com.orvel.print.FinishingOffset", "com.orvel.print.FinishingBindValue",
                               "com.orvel.print.FinishingSquareFoldValue"}) {
         SCOPED_TRACE(key);
         EXPECT_EQ(numberWidth(t, Owned<CFStringRef>(shelltest::str(key))), 4);
       }
       // These are the context's own starting values, not those a read gives: destination 1 and
       // colour 0, where reading an empty ticket gives 19 and 2.
       EXPECT_EQ(number(t, kFinishingOutputDestinationKey), 1);
       EXPECT_EQ(number(t, kFinishingOutputColorKey), 0);
       // Square fold and trim are off, and off is written as -1 instead of leaving the keys out.
       EXPECT_EQ(number(t, kFinishingSquareFoldValueKey), -1);
       EXPECT_EQ(number(t, kFinishingTrimLengthValueKey), -1);
       EXPECT_EQ(number(t, kFinishingCoilPunchValueKey), 0);
       EXPECT_EQ(number(t, kFinishingHolePunchValueKey), 1);
       EXPECT_EQ(string(t, kFinishingCustomKey), "");
       // The booklet still holds the sheet size the driver reads: none forced.
       EXPECT_EQ(dictNumber(dictionary(t, kJobLevelStockKey), CFSTR("Size")), -12345);
       EXPECT_EQ(dictNumber(dictionary(t, kJobLevelStockOwnSizeKey), CFSTR("Size")), 4);
       EXPECT_EQ(ppdChoice(t, CFSTR("Duplex")), "");
       CFDictionaryRef jobType = dictionary(t, kJobTypeKey);
       ASSERT_NE(jobType, nullptr);
       EXPECT_EQ(dictNumber(jobType, CFSTR("JobType")), 1);
       // The save disposition goes with job type 3; here the type is 1, so the entry is left out
       // and not written as zero.
       EXPECT_EQ(CFDictionaryGetValue(jobType, CFSTR("SaveDisposition")), nullptr);
       EXPECT_EQ(CFDictionaryGetValue(jobType, CFSTR("SavedJobName")), nullptr);
       EXPECT_EQ(CFDictionaryGetValue(jobType, CFSTR("SavedJobLocation")), nullptr);
       // Core Foundation has one object for true and one for false, so comparing pointers is
       // enough.
       EXPECT_EQ(CFDictionaryGetValue(jobType, CFSTR("PadEnable")), kCFBooleanFalse);
       EXPECT_EQ(CFDictionaryGetValue(jobType, CFSTR("UseJobName")), kCFBooleanTrue);
       CFNumberRef time = static_cast<CFNumberRef>(CFDictionaryGetValue(jobType, CFSTR("DelayedPrintTime")));
       ASSERT_NE(time, nullptr);
       EXPECT_EQ(CFNumberGetByteSize(time), 8);
       EXPECT_EQ(CFNumberGetByteSize(static_cast<CFNumberRef>(CFDictionaryGetValue(jobType, CFSTR("MediaType")))), 4);
     }},
    {"shown, booklet off: booklet layout false and the duplex keys",
     [](_PaperOutputContext& c) {
       // Once the panel was shown, the layout is written as false when the booklet is off, and
       // duplex goes under two keys and into the PPD choice.
       c.opened = true;
       c.FinishingDuplex = 2;
     },
     with(kAlwaysWritten, {"com.orvel.print.BookletLayout", "com.orvel.print.FinishingDuplex",
                           "com.apple.print.PrintSettings.PMDuplexing"}),
     [](PMTicketRef t) {
       EXPECT_EQ(boolean(t, kBookletLayoutKey), 0);
       EXPECT_EQ(number(t, kFinishingDuplexKey), 2);
       EXPECT_EQ(number(t, kPMDuplexingKey), 2);
       EXPECT_EQ(numberWidth(t, kPMDuplexingKey), 4);
       EXPECT_EQ(client(t, kPMDuplexingKey), kManager);
       EXPECT_EQ(ppdChoice(t, CFSTR("Duplex")), "DuplexNoTumble");
     }},
    {"shown, an unknown duplex value writes no duplex key",
     [](_PaperOutputContext& c) {
       // -1 is no duplex value, so both duplex keys and the PPD choice are left out; the booklet
       // layout is still written.
       c.opened = true;
       c.FinishingDuplex = -1;
     },
     with(kAlwaysWritten, {"com.orvel.print.BookletLayout"}),
     [](PMTicketRef t) { EXPECT_EQ(ppdChoice(t, CFSTR("Duplex")), ""); }},
    {"shown, booklet on with a new size: booklet keys, short edge, the booklet's size",
     [](_PaperOutputContext& c) {
       // The booklet overrides two settings on the way out: duplex 2 is written as 3, and the
       // stock carries the booklet's size 5. The job's own size 4 goes under JobLevelStockOwnSize,
       // from where a read can bring it back.
       c.opened = true;
       c.BookletLayout = kBookletLayoutOn;
       c.BookletDrawOutlines = 2;
       c.bookletNewSize = 5;
       c.Gutter = 30;
       c.Creep = 4;
       c.FinishingDuplex = 2;
       c.jobLevelStock->setSize(4);
     },
     with(kAlwaysWritten, {"com.orvel.print.BookletLayout", "com.orvel.print.BookletDrawOutlines",
                           "com.orvel.print.BookletForceNewSize", "com.orvel.print.Gutter", "com.orvel.print.Creep",
                           "com.orvel.print.FinishingDuplex", "com.apple.print.PrintSettings.PMDuplexing",
                           "com.orvel.print.JobLevelStockOwnSize"}),
     [](PMTicketRef t) {
       EXPECT_EQ(boolean(t, kBookletLayoutKey), 1);
       EXPECT_EQ(client(t, kBookletLayoutKey), kManager);
       EXPECT_EQ(number(t, kBookletDrawOutlinesKey), 2);
       EXPECT_EQ(client(t, kBookletDrawOutlinesKey), kManager);
       EXPECT_EQ(boolean(t, kBookletForceNewSizeKey), 1);
       EXPECT_EQ(client(t, kBookletForceNewSizeKey), "V");
       EXPECT_EQ(number(t, kGutterKey), 30);
       EXPECT_EQ(client(t, kGutterKey), "V");
       EXPECT_EQ(number(t, kCreepKey), 4);
       EXPECT_EQ(client(t, kCreepKey), "V");
       EXPECT_EQ(number(t, kFinishingDuplexKey), 3);
       EXPECT_EQ(number(t, kPMDuplexingKey), 3);
       EXPECT_EQ(ppdChoice(t, CFSTR("Duplex")), "DuplexTumble");
       EXPECT_EQ(dictNumber(dictionary(t, kJobLevelStockKey), CFSTR("Size")), 5);
       EXPECT_EQ(dictNumber(dictionary(t, kJobLevelStockOwnSizeKey), CFSTR("Size")), 4);
     }},
    {"shown, booklet on without a new size: no size and no forced size",
     [](_PaperOutputContext& c) {
       // bookletNewSize is left at its starting value. The force flag is then false and the
       // stock's Size is -12345, not the job's 4; the own-size key is still written.
       c.opened = true;
       c.BookletLayout = kBookletLayoutOn;
       c.FinishingDuplex = 3;
       c.jobLevelStock->setSize(4);
     },
     with(kAlwaysWritten, {"com.orvel.print.BookletLayout", "com.orvel.print.BookletDrawOutlines",
                           "com.orvel.print.BookletForceNewSize", "com.orvel.print.Gutter", "com.orvel.print.Creep",
                           "com.orvel.print.FinishingDuplex", "com.apple.print.PrintSettings.PMDuplexing",
                           "com.orvel.print.JobLevelStockOwnSize"}),
     [](PMTicketRef t) {
       EXPECT_EQ(boolean(t, kBookletForceNewSizeKey), 0);
       EXPECT_EQ(dictNumber(dictionary(t, kJobLevelStockKey), CFSTR("Size")), -12345);
     }},
    {"the printer's default destination removes its key",
     [](_PaperOutputContext& c) { c.FinishingOutputDestination = kSettingMapUnsetValue; },
     [] {
       // A function called on the spot builds the set: kAlwaysWritten is constant, so one key is
       // erased from a copy.
       std::set<std::string> keys = kAlwaysWritten;
       keys.erase("com.orvel.print.FinishingOutputDestination");
       return keys;
     }(),
     [](PMTicketRef) {}},
    {"job type 3 writes the save disposition and the saved job's own name and place",
     [](_PaperOutputContext& c) {
       // The saved-job values go inside the job-type dictionary, so the ticket gets no further
       // top-level key and the expected set is kAlwaysWritten as it is.
       c.JobType = 3;
       c.SaveDisposition = 2;
       c.UseJobName = false;
       c.SavedJobName = CFSTR("Quarterly");
       c.useDefaultLocation = false;
       c.SavedJobLocation = CFSTR("file:///jobs/");
       c.securePrint = true;
       c.SecurePrintPassword = CFSTR("2468");
     },
     kAlwaysWritten,
     [](PMTicketRef t) {
       CFDictionaryRef jobType = dictionary(t, kJobTypeKey);
       EXPECT_EQ(dictNumber(jobType, CFSTR("JobType")), 3);
       EXPECT_EQ(dictNumber(jobType, CFSTR("SaveDisposition")), 2);
       EXPECT_EQ(dictString(jobType, CFSTR("SavedJobName")), "Quarterly");
       EXPECT_EQ(dictString(jobType, CFSTR("SavedJobLocation")), "file:///jobs/");
       EXPECT_EQ(dictString(jobType, CFSTR("SecurePrintPassword")), "2468");
     }},
    {"job type 9 writes the background form",
     [](_PaperOutputContext& c) {
       // Job type 9 adds the background form's options; the offset of 15 set here appears as "X1"
       // in its dictionary.
       c.JobType = 9;
       c.backgroundForms->setXOffset(15);
     },
     with(kAlwaysWritten, {"com.orvel.print.BackgroundFormsOptions"}),
     [](PMTicketRef t) {
       EXPECT_EQ(client(t, kBackgroundFormsOptionsKey), kManager);
       EXPECT_EQ(dictNumber(dictionary(t, kBackgroundFormsOptionsKey), CFSTR("X1")), 15);
     }},
    {"the subset writes its pages per subset",
     [](_PaperOutputContext& c) {
       c.FinishingOffsetEnableSubset = 1;
       c.FinishingOffsetPagesPerSubset = 6;
     },
     with(kAlwaysWritten, {"com.orvel.print.FinishingOffsetPagesPerSubset"}),
     [](PMTicketRef t) { EXPECT_EQ(number(t, kFinishingOffsetPagesPerSubsetKey), 6); }},
    {"pads on write the pad keys and collate off",
     [](_PaperOutputContext& c) {
       c.padsEnabled = true;
       c.NoOfPads = 3;
       c.PagesPerPads = 50;
       c.PadBackCover = CFSTR("No Back Cover");
     },
     with(kAlwaysWritten, {"com.orvel.print.PadLevelStock", "com.orvel.print.NoOfPads", "com.orvel.print.PagesPerPads",
                           "com.orvel.print.PadBackCover", "com.apple.print.PrintSettings.PMCopyCollate"}),
     [](PMTicketRef t) {
       EXPECT_EQ(number(t, kNoOfPadsKey), 3);
       EXPECT_EQ(numberWidth(t, kNoOfPadsKey), 4);
       EXPECT_EQ(number(t, kPagesPerPadsKey), 50);
       EXPECT_EQ(string(t, kPadBackCoverKey), "No Back Cover");
       EXPECT_EQ(boolean(t, kPMCopyCollateKey), 0);
       EXPECT_EQ(client(t, kPMCopyCollateKey), kManager);
       EXPECT_EQ(CFDictionaryGetValue(dictionary(t, kJobTypeKey), CFSTR("PadEnable")), kCFBooleanTrue);
     }},
    {"square fold and trim on write their values",
     [](_PaperOutputContext& c) {
       // The keys themselves are in kAlwaysWritten already, so turning the features on changes the
       // values from -1 and adds no key. The trim is written from FinishingTrimLengthValue;
       // trimLength is not set here.
       c.squareFoldEnabled = true;
       c.FinishingSquareFoldValue = 66;
       c.trimEnabled = true;
       c.FinishingTrimLengthValue = 10000;
       c.FinishingCoilPunchValue = 255;
     },
     kAlwaysWritten,
     [](PMTicketRef t) {
       EXPECT_EQ(number(t, kFinishingSquareFoldValueKey), 66);
       EXPECT_EQ(number(t, kFinishingTrimLengthValueKey), 10000);
       EXPECT_EQ(number(t, kFinishingCoilPunchValueKey), 255);
     }},
};

TEST_F(PaperOutputTest, WritesEachContextAsDocumented) {
  for (const WriteCase& row : kWriteCases) {
    SCOPED_TRACE(row.name);
    _PaperOutputContext* c = makeContext();
    ASSERT_NE(c, nullptr);
    c->JobType = kJobTypeNormalPrint;  // what Initialize's read gives
    // Strings given by the cases are constants; the context owns copies.
    row.set(*c);
    for (CFStringRef* field : {&c->SavedJobName, &c->SavedJobLocation, &c->SecurePrintPassword, &c->PadBackCover})
      if (*field) *field = CFStringCreateCopy(nullptr, *field);
    // An empty ticket for each row, or keys left from an earlier row would spoil the exact
    // comparison.
    PMTicketRef t = newTicket();
    ASSERT_EQ(PaperOutputSyncTicket(c, t, 0), noErr);
    EXPECT_EQ(keySet(t), row.keys);
    row.check(t);
    terminate(c);
  }
}

// A ticket without a destination reads as 19 and is written with 19, a tray
// the popup does not list; only the printer's default removes the key.
TEST_F(PaperOutputTest, AFreshTicketGetsDestinationNineteen) {
  _PaperOutputContext* c = makeContext();
  ASSERT_NE(c, nullptr);
  PMTicketRef fresh = newTicket();
  // The read puts 19 into the context, where a new one starts with 1; the write then stores that
  // 19.
  ASSERT_EQ(PaperOutputSyncTicket(c, fresh, 1), noErr);
  ASSERT_EQ(PaperOutputSyncTicket(c, fresh, 0), noErr);
  ASSERT_TRUE(has(fresh, kFinishingOutputDestinationKey));
  EXPECT_EQ(number(fresh, kFinishingOutputDestinationKey), 19);
  EXPECT_EQ(numberWidth(fresh, kFinishingOutputDestinationKey), 4);
  // Read again, the 19 stays.
  ASSERT_EQ(PaperOutputSyncTicket(c, fresh, 1), noErr);
  EXPECT_EQ(c->FinishingOutputDestination, 19);
  terminate(c);
}

// The features are turned on and written, then turned off and written into the same ticket. An
// empty ticket would not do, since the second write must remove what the first one stored.
TEST_F(PaperOutputTest, TurningFeaturesOffTakesTheirKeysOut) {
  context_->padsEnabled = true;
  context_->NoOfPads = 2;
  context_->PadBackCover = CFStringCreateCopy(nullptr, CFSTR("Printer Default"));
  context_->JobType = 3;
  context_->securePrint = true;
  context_->SecurePrintPassword = CFStringCreateCopy(nullptr, CFSTR("1357"));
  context_->FinishingOutputDestination = 5;
  ASSERT_EQ(write(), noErr);
  ASSERT_TRUE(has(ticket_, kNoOfPadsKey));

  context_->padsEnabled = false;
  context_->securePrint = false;
  context_->JobType = 1;
  context_->FinishingOutputDestination = kSettingMapUnsetValue;
  ASSERT_EQ(write(), noErr);
  // Collate is in the list because the pads wrote it; the next test covers a collate entry that
  // they did not write.
  for (CFStringRef key : {kPadLevelStockKey, kNoOfPadsKey, kPagesPerPadsKey, kPadBackCoverKey, kPMCopyCollateKey,
                          kFinishingOutputDestinationKey}) {
    SCOPED_TRACE(utf8(key));
    EXPECT_FALSE(has(ticket_, key));
  }
  CFDictionaryRef jobType = dictionary(ticket_, kJobTypeKey);
  EXPECT_EQ(CFDictionaryGetValue(jobType, CFSTR("SecurePrintPassword")), nullptr);
  EXPECT_EQ(CFDictionaryGetValue(jobType, CFSTR("SaveDisposition")), nullptr);
}

TEST_F(PaperOutputTest, PadsOffLeaveTheDialogsOwnCollateAlone) {
  // The entry comes from another client and pads are off, so the write has to leave it as it is:
  // true stays true.
  ASSERT_EQ(PMTicketSetBoolean(ticket_, CFSTR("com.apple.print.PrintingManager"), kPMCopyCollateKey, true, false),
            kPMNoError);
  ASSERT_EQ(write(), noErr);
  EXPECT_EQ(boolean(ticket_, kPMCopyCollateKey), 1);
}

// Unlike the passcode and the save disposition, the form's options are not taken out when the job
// type changes from 9 to 1.
TEST_F(PaperOutputTest, AnotherJobTypeLeavesAnEarlierBackgroundForm) {
  context_->JobType = 9;
  ASSERT_EQ(write(), noErr);
  context_->JobType = 1;
  ASSERT_EQ(write(), noErr);
  EXPECT_TRUE(has(ticket_, kBackgroundFormsOptionsKey));
}

TEST_F(PaperOutputTest, AFailedTicketWriteIsReported) {
  // The last argument locks the item under another client, so the panel's own write to that key is
  // refused.
  ASSERT_EQ(PMTicketSetSInt32(ticket_, CFSTR("other.client"), kFinishingBindValueKey, 16, true), kPMNoError);
  EXPECT_EQ(write(), kPMItemIsLocked);
  // The other keys were written all the same.
  EXPECT_TRUE(has(ticket_, kFinishingOptionsKey));
  EXPECT_EQ(number(ticket_, kFinishingBindValueKey), 16);
}

// ---- Round trip and the booklet ----------------------------------------------

void setEverything(_PaperOutputContext& c) {
  // Needed for the duplex and booklet keys, which are left out of a write before the panel was
  // shown.
  c.opened = true;
  c.JobType = 3;
  c.FinishingOutputColor = 1;
  c.FinishingOutputDestination = 5;
  c.MediaType = 3;
  c.UseJobName = false;
  c.SavedJobName = CFStringCreateCopy(nullptr, CFSTR("Quarterly"));
  c.useDefaultLocation = false;
  c.SavedJobLocation = CFStringCreateCopy(nullptr, CFSTR("file:///jobs/"));
  c.securePrint = true;
  c.SecurePrintPassword = CFStringCreateCopy(nullptr, CFSTR("2468"));
  c.SaveDisposition = 2;
  c.DelayedPrintTime = 3'800'000'000LL;
  c.FinishingOptions = kFinishingStapleAndPunch;
  c.FinishingStaple1Value = 5;
  c.FinishingHolePunchValue = 33;
  c.FinishingHolePunchOptions = 3;
  c.FinishingOffset = 5;
  c.FinishingOffsetEnableSubset = 1;
  c.FinishingOffsetPagesPerSubset = 9;
  c.FinishingDuplex = 2;
  c.FinishingCoilPunchValue = 255;
  c.squareFoldEnabled = true;
  c.FinishingSquareFoldValue = 63;
  c.trimEnabled = true;
  // The two trim fields must agree: the write stores 15000, and the read works out 150.0 from it.
  c.FinishingTrimLengthValue = 15000;
  c.trimLength = 150.0;
  c.padsEnabled = true;
  c.NoOfPads = 3;
  c.PagesPerPads = 50;
  c.PadBackCover = CFStringCreateCopy(nullptr, CFSTR("Blank Back Cover"));
  c.padBackCoverIndex = 3;
  c.padBackCoverStock->setSize(4);
  c.jobLevelStock->setSize(75);
  c.jobLevelStock->setWidth(21000);
  c.jobLevelStock->setLength(29000);
  c.jobLevelStock->setWeight(120);
  // The context is handed a copy it owns; the old string is released before the pointer is
  // replaced, or it would leak.
  CFStringRef custom = CFStringCreateCopy(nullptr, CFSTR("Glue the spine"));
  CFRelease(c.FinishingCustom);
  c.FinishingCustom = custom;
}

// One context is written to the first ticket, read into a second context and written to the second
// ticket. Equal XML then means that nothing the write stores is lost or altered by the read.
TEST_F(PaperOutputTest, WriteReadWriteIsStable) {
  for (bool booklet : {false, true}) {
    SCOPED_TRACE(booklet ? "booklet on" : "booklet off");
    _PaperOutputContext* first = makeContext();
    setEverything(*first);
    if (booklet) {
      // The booklet adds a size of 5 that takes the stock's place in the ticket, so the job's 75
      // has to come back from its own key.
      first->BookletLayout = kBookletLayoutOn;
      first->bookletNewSize = 5;
      first->Gutter = 30;
      first->BookletDrawOutlines = 2;
    }
    PMTicketRef one = newTicket(), two = newTicket();
    ASSERT_EQ(PaperOutputSyncTicket(first, one, 0), noErr);

    _PaperOutputContext* second = makeContext();
    second->opened = true;
    ASSERT_EQ(PaperOutputSyncTicket(second, one, 1), noErr);
    ASSERT_EQ(PaperOutputSyncTicket(second, two, 0), noErr);
    EXPECT_EQ(xml(one), xml(two));
    // The job keeps its own custom size beside the booklet's.
    EXPECT_EQ(second->jobLevelStock->size(), 75);
    EXPECT_EQ(second->jobLevelStock->width(), 21000);
    EXPECT_EQ(second->jobLevelStock->length(), 29000);
    EXPECT_TRUE(second->padsEnabled);
    EXPECT_TRUE(second->trimEnabled);
    EXPECT_DOUBLE_EQ(second->trimLength, 150.0);
    terminate(first);
    terminate(second);
  }
}

TEST_F(PaperOutputTest, TheJobsOwnSizeSurvivesTheBookletAndComesBack) {
  context_->opened = true;
  context_->jobLevelStock->setSize(4);
  context_->BookletLayout = kBookletLayoutOn;
  context_->bookletNewSize = 5;
  // Panel switches: each writes the panel and reads it back.
  for (int i = 0; i < 3; ++i) {
    // Several rounds matter. If a read took the stock's 5 for the job's size, the next write would
    // store 5 as the job's own and the 4 would be gone.
    ASSERT_EQ(write(), noErr);
    EXPECT_EQ(dictNumber(dictionary(ticket_, kJobLevelStockKey), CFSTR("Size")), 5);  // what the driver reads
    ASSERT_EQ(read(), noErr);
    EXPECT_EQ(context_->jobLevelStock->size(), 4);
    EXPECT_EQ(context_->bookletNewSize, 5);
  }
  // A pane that was never shown writes the booklet's size all the same.
  _PaperOutputContext* unshown = makeContext();
  // The read has to tell this context about the booklet: its write leaves the booklet keys alone
  // but still stores the stock, which would otherwise get the job's 4.
  ASSERT_EQ(PaperOutputSyncTicket(unshown, ticket_, 1), noErr);
  ASSERT_EQ(PaperOutputSyncTicket(unshown, ticket_, 0), noErr);
  EXPECT_EQ(dictNumber(dictionary(ticket_, kJobLevelStockKey), CFSTR("Size")), 5);
  EXPECT_EQ(unshown->jobLevelStock->size(), 4);

  // With the booklet off the stock gets the job's 4 back, and the own-size key goes, as both would
  // now say the same.
  context_->BookletLayout = kBookletLayoutOff;
  ASSERT_EQ(write(), noErr);
  EXPECT_EQ(dictNumber(dictionary(ticket_, kJobLevelStockKey), CFSTR("Size")), 4);
  EXPECT_FALSE(has(ticket_, kJobLevelStockOwnSizeKey));
  ASSERT_EQ(read(), noErr);
  EXPECT_EQ(context_->jobLevelStock->size(), 4);
}

TEST_F(PaperOutputTest, AnOlderBookletTicketStillReads) {
  // Written before the job's own size was kept: the job stock's size is the
  // booklet's, and the read takes it as it is.
  setBool(ticket_, kBookletLayoutKey, true);
  // The ticket has the force flag and size 5 but no own-size key, so that 5 ends up both as the
  // job's size and as the booklet's.
  setBool(ticket_, kBookletForceNewSizeKey, true);
  putStock(ticket_, kJobLevelStockKey, 5);
  ASSERT_EQ(read(), noErr);
  EXPECT_EQ(context_->jobLevelStock->size(), 5);
  EXPECT_EQ(context_->bookletNewSize, 5);
}

// ---- Special pages -------------------------------------------------------------

TEST_F(PaperOutputTest, SpecialPagesAreConfiguredByTheFirstKeyPresent) {
  // The keys are asked in order: exceptions, inserts, then covers. The first one present gives the
  // answer, even an empty list, which means not configured.
  Owned<CFMutableArrayRef> empty(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  Owned<CFMutableArrayRef> one(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  // An empty dictionary is enough as a list entry or a cover, because presence is counted and not
  // content.
  Owned<CFMutableDictionaryRef> entry(newDict());
  CFArrayAppendValue(one, entry);
  struct Case {
    const char* name;
    // Null leaves the key out of the ticket, which is not the same as an empty list.
    CFArrayRef exceptions, inserts;
    bool front, back, expected;
  };
  const Case cases[] = {
      {"nothing", nullptr, nullptr, false, false, false},
      {"a front cover alone", nullptr, nullptr, true, false, true},
      {"a back cover alone", nullptr, nullptr, false, true, true},
      {"exceptions with an entry, empty inserts", one, empty, false, false, true},
      {"empty exceptions decide before inserts", empty, one, false, false, false},
      {"empty exceptions decide before covers", empty, nullptr, true, true, false},
      {"inserts with an entry", nullptr, one, false, false, true},
      {"empty inserts decide before covers", nullptr, empty, true, false, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    PMTicketRef t = newTicket();
    if (row.exceptions) setItem(t, kSpecialPagesExceptionListKey, row.exceptions);
    if (row.inserts) setItem(t, kSpecialPagesInsertListKey, row.inserts);
    if (row.front) setItem(t, kSpecialPagesFrontCoverKey, entry);
    if (row.back) setItem(t, kSpecialPagesBackCoverKey, entry);
    EXPECT_EQ(isSpecialPageConfigured(t), row.expected);
  }
  // A key of the wrong type counts as not present.
  PMTicketRef t = newTicket();
  // Were the string taken for a present list, the answer would not come from the cover, whose
  // entry makes it true here.
  setItem(t, kSpecialPagesExceptionListKey, CFSTR("not a list"));
  setItem(t, kSpecialPagesBackCoverKey, entry);
  EXPECT_TRUE(isSpecialPageConfigured(t));
}

}  // namespace
