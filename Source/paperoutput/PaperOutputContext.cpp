// The Paper/Output panel's context, entry points and ticket synchronisation
// (see PaperOutputContext.h).
//
// Process-wide state (owned here):
//   _paperOutputContext        the newest live pane's context
//   livePaperOutputContexts    every context between Prologue and Terminate
#include "paperoutput/PaperOutputContext.h"

#include <algorithm>
#include <new>
#include <vector>

#include "paperoutput/BookletCreationDialog.h"
#include "paperoutput/FinishingMenu.h"
#include "paperoutput/FinishingSummary.h"
#include "paperoutput/PaperOutputPanel.h"
#include "panels/BackgroundFormsOptions.h"
#include "services/LocalizedText.h"
#include "services/PPDAccess.h"
#include "services/TicketAccess.h"
#include "services/ViewLayout.h"
#include "stock/StockLibrary.h"
#include "stock/StockMaps.h"
#include "stock/StockMenu.h"

// Moves the panel's settings between one context per pane and the session's print ticket. The host
// calls Prologue, which builds a context with defaults, then Initialize, which reads the ticket
// into it; Sync later reads or writes through the same path, and Terminate frees the context.
// Reading fills the context in a fixed order, later steps correcting earlier ones, and then
// refreshes whatever controls exist. Writing goes on after a failure and returns the first one.
// The job stock's size has its own path, because a booklet sheet or a forced size can stand in
// front of the job's own size, which a separate record keeps.
_PaperOutputContext* _paperOutputContext = nullptr;

namespace {

// Held in order of creation, so the last element is the newest live pane. The contexts are owned
// here from Prologue until Terminate takes them out and deletes them.
std::vector<_PaperOutputContext*> livePaperOutputContexts;

// The entry points' answer to a missing context, to a missing session in Initialize and to a
// context that could not be allocated. Sync answers kPMInvalidPrintSession for the first two
// instead.
constexpr OSStatus kPaperOutputContextErr = -9530;
constexpr OSStatus kNoTicketErr = kPMInvalidTicket;

// The staple items a booklet disables.
const UInt32 kStapleCommands[] = {kFinishingOneStapleCommand, kFinishingTwoStaplesCommand,
                                  kFinishingFourStaplesCommand};

// Keeps the first status that failed.
struct FirstFailure {
  // Lets a long run of writes go on after a failure and still report the cause: with results 0,
  // -5, 0, -7 the status ends as -5.
  OSStatus status = noErr;
  void note(OSStatus s) {
    if (status == noErr && s != noErr) status = s;
  }
};

// ---- Ticket writes ---------------------------------------------------------

OSStatus setNumber(PMTicketRef ticket, CFStringRef client, CFStringRef key, CFNumberType type, const void* value) {
  // CFNumberCreate reads as many bytes from value as type says, so type must match the variable
  // the caller points at. The reference made here is dropped again whether or not the ticket took
  // the number.
  CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, type, value);
  if (!number) return memFullErr;
  OSStatus status = PMTicketSetCFNumber(ticket, client, key, number, kPMUnlocked);
  CFRelease(number);
  return status;
}

// A CFIndex (32-bit) number.
OSStatus setIndex(PMTicketRef ticket, CFStringRef key, SInt32 value, CFStringRef client = kPaperOutputClient) {
  // The address of a 32-bit value is passed as a CFIndex, so this relies on both having the same
  // width.
  return setNumber(ticket, client, key, kCFNumberCFIndexType, &value);
}

// An SInt32 number.
OSStatus setSInt32(PMTicketRef ticket, CFStringRef key, SInt32 value) {
  return setNumber(ticket, kPaperOutputClient, key, kCFNumberSInt32Type, &value);
}

OSStatus setBoolean(PMTicketRef ticket, CFStringRef key, bool value, CFStringRef client = kPaperOutputClient) {
  return PMTicketSetCFBoolean(ticket, client, key, value ? kCFBooleanTrue : kCFBooleanFalse, kPMUnlocked);
}

// Writes a new dictionary (which the call releases); memFullErr for NULL.
OSStatus setOwnedDictionary(PMTicketRef ticket, CFStringRef key, CFDictionaryRef dict) {
  // The caller gives up dict in every case, also when the ticket refuses it. That lets callers
  // pass the result of asTicket() straight in, with its NULL turned into an error status.
  if (!dict) return memFullErr;
  OSStatus status = PMTicketSetCFDictionary(ticket, kPaperOutputClient, key, dict, kPMUnlocked);
  CFRelease(dict);
  return status;
}

// Removing a key the ticket does not hold is no failure.
OSStatus removeItem(PMTicketRef ticket, CFStringRef key) {
  // Callers remove keys without first asking whether they are there, for instance all the pad keys
  // on each write with pads off.
  OSStatus status = PMTicketReleaseItem(ticket, key);
  return status == kPMKeyNotFound ? noErr : status;
}

// ---- Ticket reads ----------------------------------------------------------

// A number of any width or type, through the CFNumber conversion.
bool readSInt32(PMTicketRef ticket, CFStringRef key, SInt32* out) {
  // On failure *out is left alone. Some callers depend on that: they preload a default or keep the
  // value the context already has.
  CFNumberRef number = nullptr;
  if (PMTicketGetCFNumber(ticket, kPMTopLevel, kPMTopLevel, key, &number) != noErr || !number) return false;
  SInt32 value = 0;
  CFNumberGetValue(number, kCFNumberSInt32Type, &value);
  *out = value;
  return true;
}

void readSInt32Or(PMTicketRef ticket, CFStringRef key, SInt32 missing, SInt32* out) {
  // Unlike readSInt32 this always assigns, so a key absent from the ticket resets the field
  // instead of leaving a value from an earlier ticket.
  if (!readSInt32(ticket, key, out)) *out = missing;
}

// 1 true, 0 false, -1 missing or not a CFBoolean.
int readBoolean(PMTicketRef ticket, CFStringRef key) {
  // The third answer lets each caller choose what a missing key means: comparing with 1 makes it
  // false, testing for 0 or more leaves things as they are.
  CFBooleanRef value = nullptr;
  if (PMTicketGetCFBoolean(ticket, kPMTopLevel, kPMTopLevel, key, &value) != noErr || !value) return -1;
  return CFBooleanGetValue(value) ? 1 : 0;
}

CFDictionaryRef readDictionary(PMTicketRef ticket, CFStringRef key) {
  // The result is borrowed from the ticket: callers do not release it, and they copy it before
  // changing anything or retain it if the key is about to be replaced.
  CFDictionaryRef dict = nullptr;
  if (PMTicketGetCFDictionary(ticket, kPMTopLevel, kPMTopLevel, key, &dict) != noErr) return nullptr;
  return dict;
}

// ---- Dictionary values ------------------------------------------------------

bool dictSInt32(CFDictionaryRef dict, CFStringRef key, SInt32* out) {
  // The type is checked first because CFNumberGetValue may only be given a CFNumber, and the
  // ticket's dictionary could hold something else under the key. On failure *out keeps its value.
  CFTypeRef value = CFDictionaryGetValue(dict, key);
  if (!value || CFGetTypeID(value) != CFNumberGetTypeID()) return false;
  SInt32 number = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
  *out = number;
  return true;
}

bool dictSInt64(CFDictionaryRef dict, CFStringRef key, SInt64* out) {
  // The 64-bit form exists for the delayed print time, which is a LongDateTime and would not fit
  // the 32-bit reader. *out is untouched on failure.
  CFTypeRef value = CFDictionaryGetValue(dict, key);
  if (!value || CFGetTypeID(value) != CFNumberGetTypeID()) return false;
  SInt64 number = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number);
  *out = number;
  return true;
}

// 1 true, 0 false, -1 missing or not a CFBoolean.
int dictBoolean(CFDictionaryRef dict, CFStringRef key) {
  // Same three answers as readBoolean, so a number stored under the key counts as missing and not
  // as true or false.
  CFTypeRef value = CFDictionaryGetValue(dict, key);
  if (!value || CFGetTypeID(value) != CFBooleanGetTypeID()) return -1;
  return CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? 1 : 0;
}

CFStringRef dictString(CFDictionaryRef dict, CFStringRef key) {
  // The string is borrowed from dict and lives no longer than its entry there; replaceString makes
  // the copy that a context field keeps.
  CFTypeRef value = CFDictionaryGetValue(dict, key);
  return value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

void dictSetNumber(CFMutableDictionaryRef dict, CFStringRef key, CFNumberType type, const void* value) {
  CFDictionarySetNumber(dict, key, value, type);
}

void dictSetBoolean(CFMutableDictionaryRef dict, CFStringRef key, bool value) {
  CFDictionarySetValue(dict, key, value ? kCFBooleanTrue : kCFBooleanFalse);
}

void releaseDictionary(CFMutableDictionaryRef* dict) {
  // Clearing the pointer makes a second call harmless and lets the readers use NULL as the sign
  // that a new dictionary is needed.
  if (*dict) CFRelease(*dict);
  *dict = nullptr;
}

// Replaces an owned string field by a copy of value (NULL allowed).
void replaceString(CFStringRef* field, CFStringRef value) {
  // The copy is made before the old string is released, so value may be the very string the field
  // holds. After a NULL value the field is NULL, which writers must test for.
  CFStringRef copy = value ? CFStringCreateCopy(kCFAllocatorDefault, value) : nullptr;
  if (*field) CFRelease(*field);
  *field = copy;
}

// ---- The job stock's size ---------------------------------------------------

// The size keys of a Stock dictionary: "Size", and "Width" and "Length" with
// it for a custom size, as Stock::asTicket writes them.
const CFStringRef kSizeKeys[] = {CFSTR("Size"), CFSTR("Width"), CFSTR("Length")};

// A new dictionary of the size keys of from (none when from is NULL).
CFMutableDictionaryRef copySizeKeys(CFDictionaryRef from) {
  // With from NULL the result is an empty dictionary, which WriteForcedJobStockSize uses as its
  // starting point. NULL comes back only when the dictionary could not be created; the caller
  // releases the result.
  CFMutableDictionaryRef size =
      CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  // Keys missing from the source are simply skipped, so a standard size yields just "Size". Other
  // keys are dropped, which also strips the forced size when the source is the ticket's record.
  if (size && from)
    for (CFStringRef key : kSizeKeys)
      if (CFTypeRef value = CFDictionaryGetValue(from, key)) CFDictionarySetValue(size, key, value);
  return size;
}

CFMutableDictionaryRef createSizeDictionary(const Stock& stock) {
  // Goes through asTicket so that the size keys have the same form as in a written job stock. The
  // full dictionary is temporary; the caller owns the reduced one.
  CFMutableDictionaryRef whole = stock.asTicket();
  if (!whole) return nullptr;
  CFMutableDictionaryRef size = copySizeKeys(whole);
  CFRelease(whole);
  return size;
}

// The size keys of stock replaced by those of size.
void replaceSizeKeys(CFMutableDictionaryRef stock, CFDictionaryRef size) {
  // All size keys go first, so that nothing of a custom size outlives it: a stock with Size, Width
  // and Length that receives a lone Size ends up with no Width or Length.
  for (CFStringRef key : kSizeKeys) CFDictionaryRemoveValue(stock, key);
  if (size)
    for (CFStringRef key : kSizeKeys)
      if (CFTypeRef value = CFDictionaryGetValue(size, key)) CFDictionarySetValue(stock, key, value);
}

// Inside kJobLevelStockOwnSizeKey: the forced new paper size while it is on.
#define kForcedSizeKey CFSTR("ForcedSize")

// What decides the job stock's size in the ticket. own: the job's own size
// keys (NULL: the ticket's record of them, or without a record the job
// stock's own keys); bookletSheet: the booklet's sheet size while booklet
// layout is on (unset: none chosen); forced: the forced size keys (NULL:
// off).
struct JobStockSizeParts {
  // Both dictionaries are borrowed: settleJobStockSize copies what it needs and releases neither,
  // so whoever fills the struct must keep them alive through the call.
  CFDictionaryRef own = nullptr;
  bool bookletOn = false;
  SInt32 bookletSheet = kSettingMapUnsetValue;
  CFDictionaryRef forced = nullptr;
};

// The one writer of the job stock's size and of kJobLevelStockOwnSizeKey.
// The job stock's "Size" holds, in this order of precedence: the booklet's
// sheet size (booklet layout on and a sheet chosen); the forced size (on);
// nothing (booklet layout on without a sheet: the printer's choice); the
// job's own size. The record is kept while booklet layout or the forced
// size is on and removed otherwise. Dictionaries are copied, changed and
// set back. Without a job stock only the record is tidied.
OSStatus settleJobStockSize(PMTicketRef ticket, const JobStockSizeParts& parts) {
  // Both dictionaries still belong to the ticket. Everything taken from them must be copied before
  // the two keys are written further down.
  CFDictionaryRef stored = readDictionary(ticket, kJobLevelStockKey);
  CFDictionaryRef record = readDictionary(ticket, kJobLevelStockOwnSizeKey);
  // True while the ticket's job stock may show a size that is not the job's own, which is exactly
  // when the record has to exist.
  const bool overridden = parts.bookletOn || parts.forced;
  if (!stored) {
    if (overridden) {
      // Asks again only to learn why there is no stock, since readDictionary hides the status. A
      // call that succeeds but yields NULL is reported as a missing key.
      CFDictionaryRef missing = nullptr;
      OSStatus status = PMTicketGetCFDictionary(ticket, kPMTopLevel, kPMTopLevel, kJobLevelStockKey, &missing);
      return status != noErr ? status : kPMKeyNotFound;
    }
    return removeItem(ticket, kJobLevelStockOwnSizeKey);
  }
  // The record must win over the stock, whose size may already be an override. Example: the job's
  // Size is 1 and a booklet sheet 3 is set, so the record gets 1 and the stock 3. When the sheet
  // changes to 4, own is again 1 from the record, not 3, and turning the booklet off puts 1 back.
  CFMutableDictionaryRef own = copySizeKeys(parts.own ? parts.own : record ? record : stored);
  // Starting from a full copy keeps the stock's other keys, such as those that have nothing to do
  // with size, as they were.
  CFMutableDictionaryRef stock = CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, stored);
  if (!own || !stock) {
    // Either allocation may have succeeded alone, so each is released separately, and the ticket
    // has not been touched yet.
    if (own) CFRelease(own);
    if (stock) CFRelease(stock);
    return memFullErr;
  }
  if (parts.bookletOn && parts.bookletSheet != kSettingMapUnsetValue) {
    SInt32 sheet = parts.bookletSheet;
    CFDictionarySetNumber(stock, CFSTR("Size"), &sheet, kCFNumberCFIndexType);
  } else if (parts.forced) {
    replaceSizeKeys(stock, parts.forced);
  } else if (parts.bookletOn) {
    CFDictionaryRemoveValue(stock, CFSTR("Size"));
  } else {
    replaceSizeKeys(stock, own);
  }
  FirstFailure result;
  // Releases stock, so it must not be used after this line. From here on a failure is noted, but
  // the record is still brought into step.
  result.note(setOwnedDictionary(ticket, kJobLevelStockKey, stock));
  if (overridden) {
    // The forced size is kept inside the record because a booklet sheet may hide it in the stock.
    // When the sheet goes away the forced size can then be found again.
    if (parts.forced) {
      CFMutableDictionaryRef forced = copySizeKeys(parts.forced);
      // The dictionary retains the nested copy, so the release that follows leaves the record as
      // its owner. This must happen before the record is set, since parts.forced may itself come
      // from the record being replaced.
      if (forced) CFDictionarySetValue(own, kForcedSizeKey, forced);
      if (forced) CFRelease(forced);
    }
    result.note(setOwnedDictionary(ticket, kJobLevelStockOwnSizeKey, own));
  } else {
    // No override is in force and the stock already carries its own size again, so the saved keys
    // are dropped and the stock becomes the source once more.
    CFRelease(own);
    result.note(removeItem(ticket, kJobLevelStockOwnSizeKey));
  }
  return result.status;
}

// The forced size keys the ticket's record holds; NULL when it is off.
CFDictionaryRef recordedForcedSize(PMTicketRef ticket) {
  // The result lives inside the ticket's record and is borrowed. A caller that goes on to settle
  // the size must retain it first, as WriteBookletJobStockSize does.
  CFDictionaryRef record = readDictionary(ticket, kJobLevelStockOwnSizeKey);
  CFTypeRef forced = record ? CFDictionaryGetValue(record, kForcedSizeKey) : nullptr;
  return forced && CFGetTypeID(forced) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(forced) : nullptr;
}

// ---- The job-type dictionary ------------------------------------------------

CFMutableDictionaryRef createFreshJobTypeDictionary() {
  // Stands in when the ticket has no job-type dictionary or copying it failed. The caller owns the
  // result; NULL means memory ran out.
  CFMutableDictionaryRef dict =
      CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  if (!dict) return nullptr;
  SInt32 unset = kSettingMapUnsetValue, normal = kJobTypeNormalPrint;
  dictSetNumber(dict, kJobTypeMediaTypeKey, kCFNumberCFIndexType, &unset);
  dictSetNumber(dict, kJobTypeJobTypeKey, kCFNumberCFIndexType, &normal);
  dictSetBoolean(dict, kJobTypeUseJobNameKey, true);
  CFDictionarySetValue(dict, kJobTypeSavedJobNameKey, CFSTR(""));
  CFDictionarySetValue(dict, kJobTypeSavedJobLocationKey, kDefaultJobLocation);
  return dict;
}

void readJobTypeDictionary(_PaperOutputContext* context, PMTicketRef ticket) {
  // The context holds its own mutable copy of the ticket's dictionary, and the writer changes only
  // the keys it knows. Keys it does not know therefore survive a read followed by a write.
  releaseDictionary(&context->jobTypeDictionary);
  CFDictionaryRef stored = readDictionary(ticket, kJobTypeKey);
  if (stored) context->jobTypeDictionary = CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, stored);
  // The fresh dictionary then runs through the same reads as a stored one, so the fields below are
  // filled by one path in both cases.
  if (!context->jobTypeDictionary) {
    context->jobTypeDictionary = createFreshJobTypeDictionary();
    replaceString(&context->SavedJobName, CFSTR(""));
    replaceString(&context->defaultJobLocation, kDefaultJobLocation);
  }
  CFDictionaryRef dict = context->jobTypeDictionary;
  if (!dict) return;

  if (!dictSInt32(dict, kJobTypeMediaTypeKey, &context->MediaType)) context->MediaType = kSettingMapUnsetValue;
  // A missing key gives -1 and so counts as true; only an explicit false makes the job use its
  // saved name.
  int useJobName = dictBoolean(dict, kJobTypeUseJobNameKey);
  context->UseJobName = useJobName != 0;
  if (!dictSInt32(dict, kJobTypeJobTypeKey, &context->JobType)) context->JobType = kJobTypeNormalPrint;
  // Becomes NULL when the key is absent, as it is after a write with UseJobName on, because the
  // writer removes it then.
  replaceString(&context->SavedJobName, dictString(dict, kJobTypeSavedJobNameKey));
  CFStringRef location = dictString(dict, kJobTypeSavedJobLocationKey);
  replaceString(&context->SavedJobLocation, location);
  // The presence of the location key decides, not its text, which mirrors the writer: it removes
  // the key while the default location is in use.
  context->useDefaultLocation = location == nullptr;
  CFStringRef passcode = dictString(dict, kJobTypeSecurePrintPasswordKey);
  replaceString(&context->SecurePrintPassword, passcode);
  // There is no separate flag in the dictionary: a passcode that is present means secure printing
  // is on, and the writer removes it when it is off.
  context->securePrint = passcode != nullptr;
  // A missing time leaves the field alone, so the next local midnight that Prologue put there
  // stays until a ticket brings another.
  dictSInt64(dict, kJobTypeDelayedPrintTimeKey, &context->DelayedPrintTime);
  // The writer stores the disposition just for saved jobs, so a missing key is the usual case for
  // the other job types.
  if (!dictSInt32(dict, kJobTypeSaveDispositionKey, &context->SaveDisposition))
    context->SaveDisposition = kSaveDispositionSave;
  // Without the key the pads keep their present state. readTicket may still turn them off later
  // when special pages are configured.
  int padEnable = dictBoolean(dict, kJobTypePadEnableKey);
  if (padEnable >= 0) context->padsEnabled = padEnable == 1;
}

OSStatus writeJobTypeDictionary(_PaperOutputContext* context, PMTicketRef ticket) {
  // A context whose dictionary could not be made earlier gets another try here, so a write does
  // not depend on a successful read before it.
  if (!context->jobTypeDictionary) context->jobTypeDictionary = createFreshJobTypeDictionary();
  CFMutableDictionaryRef dict = context->jobTypeDictionary;
  if (!dict) return memFullErr;

  // The media type is written at CFIndex width and the job type below as an SInt32. The readers
  // convert any number type, so the two forms read back alike.
  dictSetNumber(dict, kJobTypeMediaTypeKey, kCFNumberCFIndexType, &context->MediaType);
  dictSetBoolean(dict, kJobTypeUseJobNameKey, context->UseJobName);
  dictSetNumber(dict, kJobTypeJobTypeKey, kCFNumberSInt32Type, &context->JobType);
  // The saved name is stored only when it is in use. With UseJobName off and no name in the
  // context, an entry already in the dictionary stays as it is.
  if (context->UseJobName)
    CFDictionaryRemoveValue(dict, kJobTypeSavedJobNameKey);
  else if (context->SavedJobName)
    CFDictionarySetValue(dict, kJobTypeSavedJobNameKey, context->SavedJobName);
  // Leaving the key out is how the default location is stored; readJobTypeDictionary turns the
  // missing key back into useDefaultLocation.
  if (context->useDefaultLocation)
    CFDictionaryRemoveValue(dict, kJobTypeSavedJobLocationKey);
  else if (context->SavedJobLocation)
    CFDictionarySetValue(dict, kJobTypeSavedJobLocationKey, context->SavedJobLocation);
  // The passcode stays in the ticket only while secure printing is on.
  if (context->securePrint && context->SecurePrintPassword)
    CFDictionarySetValue(dict, kJobTypeSecurePrintPasswordKey, context->SecurePrintPassword);
  else
    CFDictionaryRemoveValue(dict, kJobTypeSecurePrintPasswordKey);
  dictSetNumber(dict, kJobTypeDelayedPrintTimeKey, kCFNumberSInt64Type, &context->DelayedPrintTime);
  if (context->JobType == kJobTypeSavedJob)
    dictSetNumber(dict, kJobTypeSaveDispositionKey, kCFNumberCFIndexType, &context->SaveDisposition);
  else
    CFDictionaryRemoveValue(dict, kJobTypeSaveDispositionKey);
  dictSetBoolean(dict, kJobTypePadEnableKey, context->padsEnabled);
  // Set directly and not through setOwnedDictionary, because that call would release a dictionary
  // the context goes on using.
  return PMTicketSetCFDictionary(ticket, kPaperOutputClient, kJobTypeKey, dict, kPMUnlocked);
}

// ---- Pads ---------------------------------------------------------------------

SInt32 padBackCoverIndexOf(CFStringRef text) {
  // The order of this array fixes the popup index: the default text gives 1, none gives 2 and
  // blank gives 3. Any other text gives 0, so new texts belong at the end, with the loop bound
  // raised to match.
  const CFStringRef texts[] = {kPadBackCoverPrinterDefaultText, kPadBackCoverNoneText, kPadBackCoverBlankText};
  for (SInt32 i = 0; i < 3; ++i)
    if (CFStringCompare(text, texts[i], 0) == kCFCompareEqualTo) return i + 1;
  return 0;
}

// The collate key is the print dialog's own; the pads set it false, so only
// a value the panel wrote is taken back when the pads go off.
OSStatus removeCollateWrittenForPads(PMTicketRef ticket) {
  CFStringRef client = nullptr;
  // No owner to be found means there is nothing to take back, which is not an error for the write
  // as a whole.
  if (PMTicketGetClientID(ticket, kPMCopyCollateKey, &client) != noErr || !client) return noErr;
  if (CFStringCompare(client, kPaperOutputClient, 0) != kCFCompareEqualTo) return noErr;
  return removeItem(ticket, kPMCopyCollateKey);
}

void writePads(const _PaperOutputContext* context, PMTicketRef ticket, FirstFailure* result) {
  // With pads off their keys are removed, not set to zero, so the ticket carries no pad settings.
  // The context keeps its counts, and readPads leaves those alone when the keys are missing.
  if (!context->padsEnabled) {
    for (CFStringRef key : {kPadLevelStockKey, kNoOfPadsKey, kPagesPerPadsKey, kPadBackCoverKey})
      result->note(removeItem(ticket, key));
    result->note(removeCollateWrittenForPads(ticket));
    return;
  }
  // asTicket returns a new dictionary, which this call takes over. A failure is noted and the
  // remaining pad keys are still written.
  result->note(setOwnedDictionary(ticket, kPadLevelStockKey, context->padBackCoverStock->asTicket()));
  result->note(setIndex(ticket, kNoOfPadsKey, context->NoOfPads));
  result->note(setIndex(ticket, kPagesPerPadsKey, context->PagesPerPads));
  if (context->PadBackCover)
    result->note(PMTicketSetCFString(ticket, kPaperOutputClient, kPadBackCoverKey, context->PadBackCover, kPMUnlocked));
  else
    result->note(removeItem(ticket, kPadBackCoverKey));
  result->note(setBoolean(ticket, kPMCopyCollateKey, false));
}

void readPads(_PaperOutputContext* context, PMTicketRef ticket) {
  // Missing counts keep the context's values, since writePads removes these keys whenever pads are
  // off. Turning pads back on in the same pane then starts from the last numbers.
  readSInt32(ticket, kNoOfPadsKey, &context->NoOfPads);
  readSInt32(ticket, kPagesPerPadsKey, &context->PagesPerPads);
  CFStringRef backCover = nullptr;
  if (PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, kPadBackCoverKey, &backCover) == noErr && backCover) {
    // The text is kept even when it is none of the three known ones; the index then stays at its
    // former value, because 0 is not a valid choice.
    replaceString(&context->PadBackCover, backCover);
    if (SInt32 index = padBackCoverIndexOf(backCover)) context->padBackCoverIndex = index;
  }
  if (CFDictionaryRef stock = readDictionary(ticket, kPadLevelStockKey)) {
    DefaultStock(context->padBackCoverStock, 0);
    context->padBackCoverStock->fromTicket(stock);
  }
}

// ---- Read and write -------------------------------------------------------------

void readFinishing(_PaperOutputContext* context, PMTicketRef ticket) {
  // Most of the fields here get a fixed default for a missing key, so that after a switch to
  // another ticket no finishing choice of the former one remains.
  readSInt32Or(ticket, kFinishingOptionsKey, kFinishingPrinterDefault, &context->FinishingOptions);
  readSInt32Or(ticket, kFinishingOffsetKey, kOffsetPrinterDefault, &context->FinishingOffset);
  readSInt32Or(ticket, kFinishingOffsetEnableSubsetKey, 0, &context->FinishingOffsetEnableSubset);
  // The page count is written only while subsets are on, so it is read only then. With subsets off
  // the former count stays in the context.
  if (context->FinishingOffsetEnableSubset)
    readSInt32Or(ticket, kFinishingOffsetPagesPerSubsetKey, 1, &context->FinishingOffsetPagesPerSubset);
  readSInt32Or(ticket, kFinishingSlipSheetKey, kSlipSheetOff, &context->FinishingSlipSheet);
  readSInt32Or(ticket, kFinishingFoldValueKey, 0, &context->FinishingFoldValue);
  readSInt32Or(ticket, kFinishingZFoldValueKey, 0, &context->FinishingZFoldValue);
  readSInt32Or(ticket, kFinishingHolePunchValueKey, 0, &context->FinishingHolePunchValue);
  readSInt32Or(ticket, kFinishingHolePunchOptionsKey, 0, &context->FinishingHolePunchOptions);
  readSInt32Or(ticket, kFinishingStaple1ValueKey, 0, &context->FinishingStaple1Value);
  readSInt32Or(ticket, kFinishingStaple2ValueKey, 0, &context->FinishingStaple2Value);
  readSInt32Or(ticket, kFinishingStapleCenterValueKey, 0, &context->FinishingStapleCenterValue);
  readSInt32Or(ticket, kFinishingBindValueKey, 0, &context->FinishingBindValue);
  CFStringRef custom = nullptr;
  // A failed read and a NULL string both become the empty string, so the field is not left NULL on
  // account of the ticket.
  if (PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, kFinishingCustomKey, &custom) != noErr || !custom)
    custom = CFSTR("");
  replaceString(&context->FinishingCustom, custom);

  // Coil punch, square fold and trim come back as they were written, so a
  // reopened preset keeps them; -1 is a feature that is off.
  readSInt32Or(ticket, kFinishingCoilPunchValueKey, kCoilPunchNone, &context->FinishingCoilPunchValue);
  // Preloaded with the off value because readSInt32 leaves it alone when the key is missing, which
  // makes a missing key and a stored off mean the same.
  SInt32 squareFold = kFinishingFeatureOff;
  readSInt32(ticket, kFinishingSquareFoldValueKey, &squareFold);
  context->squareFoldEnabled = squareFold != kFinishingFeatureOff;
  // While the feature is off the last real value stays in the context, so turning it on again
  // starts from that value and not from the off marker.
  if (context->squareFoldEnabled) context->FinishingSquareFoldValue = squareFold;
  SInt32 trim = kFinishingFeatureOff;
  readSInt32(ticket, kFinishingTrimLengthValueKey, &trim);
  context->trimEnabled = trim != kFinishingFeatureOff;
  if (context->trimEnabled) {
    context->FinishingTrimLengthValue = trim;
    // The ticket holds hundredths of a millimetre whatever unit the panel shows: 2540 becomes 25.4
    // mm, which is 1.0 when the unit is inches.
    double millimetres = trim / 100.0;
    context->trimLength = context->trimUnits == kTrimUnitsInches ? millimetres / 25.4 : millimetres;
  }
}

// Reads the two-sided value from its first source: the panel's key, the
// print system's key, the PPD's choice.
void readDuplex(_PaperOutputContext* context, PMTicketRef ticket) {
  // The first source that holds a number wins, even one that is no valid two-sided value. Such a
  // value is caught where it is used: the popup shows duplexChoice for it and writeTicket does not
  // write it.
  if (readSInt32(ticket, kFinishingDuplexKey, &context->FinishingDuplex)) return;
  if (readSInt32(ticket, kPMDuplexingKey, &context->FinishingDuplex)) return;
  PPDGetTicketValueForChoiceOrDefault(PPDGetCurrent(), ticket, kDuplexMainKeyword, &context->FinishingDuplex);
}

// What the controls show after a read.
void showReadInControls(_PaperOutputContext* context, PMTicketRef ticket) {
  // Initialize reads the ticket before any control may exist, so each control is tested before
  // use. Close also sets the summary view to NULL, and later reads then skip it.
  if (context->paperSummaryView) ShowPaperSummary(context);
  if (context->outputDestinationPopup)
    SetPopupButtonToTicketValue(context->outputDestinationPopup, context->FinishingOutputDestination);
  if (context->outputColorPopup) SetPopupButtonToTicketValue(context->outputColorPopup, context->FinishingOutputColor);
  // The job-type controls wait for the whole set to be built. The setup button is enabled only for
  // a job type that has something to set up.
  if (context->controlsBuilt) {
    if (context->jobTypePopup) SetPopupButtonToTicketValue(context->jobTypePopup, context->JobType);
    if (context->jobTypeSetupButton) {
      if (JobTypeHasSetup(context->JobType))
        EnableControl(context->jobTypeSetupButton);
      else
        DisableControl(context->jobTypeSetupButton);
    }
    RedrawPaperOutputControl(context->jobTypeIcon);
  }
  if (context->duplexPopup) {
    // A booklet fixes the two-sided value, so the popup shows it and is locked. Leaving booklet
    // layout must enable it again, which the other branch does on each read.
    if (context->BookletLayout == kBookletLayoutOn) {
      SetPopupButtonToTicketValue(context->duplexPopup, kBookletDuplex);
      DisableControl(context->duplexPopup);
    } else {
      // The popup shows the value that is written back.
      SetPopupButtonToTicketValue(context->duplexPopup, IsDuplexTicketValue(context->FinishingDuplex)
                                                            ? context->FinishingDuplex
                                                            : context->duplexChoice);
      EnableControl(context->duplexPopup);
    }
    RedrawPaperOutputControl(context->duplexIcon);
  }

  MenuRef menu = GetFinishingMenu(context);
  if (menu) {
    // Pads and special pages exclude each other; readTicket has already cleared padsEnabled in the
    // same case, and this keeps the user from choosing pads again.
    SetFinishingItemsEnabled(menu, kFinishingPadsCommand, !isSpecialPageConfigured(ticket));
    // Taken from the ticket and not from the context, to tell an explicit off from a missing key.
    // Without the key the staple items stay as they were.
    int booklet = readBoolean(ticket, kBookletLayoutKey);
    if (booklet >= 0)
      for (UInt32 command : kStapleCommands) SetFinishingItemsEnabled(menu, command, booklet == 0);
  }
  // Marking reads the finishing fields, so it has to come after readFinishing and readPads have
  // set them.
  if (context->controlsBuilt) MarkFinishingMenu(context);
  ShowFinishingSummary(context);
  RedrawPaperOutputControl(context->finishingIcon);
  RedrawPaperOutputControl(context->pane);
}

// The order of the steps matters: the job stock's size is corrected after it is loaded, a booklet
// overrides the two-sided value just read, and special pages override the pad flag from the
// job-type dictionary. The controls come last so that they show the settled values.
void readTicket(_PaperOutputContext* context, PMTicketRef ticket) {
  // 1. The job stock, with its own size when a booklet holds the sheet size.
  if (CFDictionaryRef stock = readDictionary(ticket, kJobLevelStockKey))
    context->jobLevelStock->fromTicket(stock);
  else
    DefaultStock(context->jobLevelStock, 0);
  // The ticket's stock may show a booklet sheet or forced size. The context must hold the job's
  // own size instead, since the next write records that as the job's own.
  ApplyJobStockOwnSize(ticket, context->jobLevelStock);

  // 2. Destination and colour.
  readSInt32Or(ticket, kFinishingOutputDestinationKey, kOutputDestinationWhenMissing,
               &context->FinishingOutputDestination);
  // An absent colour key reads as colour, so a ticket the panel has not written yet gets a
  // definite choice.
  readSInt32Or(ticket, kFinishingOutputColorKey, kOutputColorColor, &context->FinishingOutputColor);

  // 3. The job-type dictionary.
  readJobTypeDictionary(context, ticket);

  // 4. Background forms. A new record keeps the pane's histories, so that
  // reading a ticket without the key, as every switch does, touches no file.
  BackgroundFormsHistoryRef formsHistory = context->backgroundForms ? context->backgroundForms->history() : nullptr;
  if (CFDictionaryRef forms = readDictionary(ticket, kBackgroundFormsOptionsKey)) {
    // The record is made here only if the pane has none; otherwise the existing one is filled from
    // the ticket's dictionary.
    if (!context->backgroundForms) context->backgroundForms = new BackgroundFormsOptions(formsHistory);
    context->backgroundForms->fromTicket(forms);
  } else {
    // The history was fetched before this delete because the replacement is built from it. The new
    // record carries no choices from the former ticket.
    delete context->backgroundForms;
    context->backgroundForms = new BackgroundFormsOptions(formsHistory);
  }

  // 6. Booklet.
  if (readBoolean(ticket, kBookletLayoutKey) == 1) {
    // Reached only for an explicit true, so a ticket without the key counts as booklet off. In
    // that case gutter, creep and sheet size keep the context's values.
    context->BookletLayout = kBookletLayoutOn;
    readSInt32(ticket, kBookletDrawOutlinesKey, &context->BookletDrawOutlines);
    // With this key true the Size in the ticket's stock is the booklet sheet. It is read from the
    // ticket again because context->jobLevelStock has been set back to the job's own size by now.
    if (readBoolean(ticket, kBookletForceNewSizeKey) == 1)
      if (CFDictionaryRef stock = readDictionary(ticket, kJobLevelStockKey))
        dictSInt32(stock, CFSTR("Size"), &context->bookletNewSize);
    readSInt32Or(ticket, kGutterKey, kDefaultGutter, &context->Gutter);
    readSInt32Or(ticket, kCreepKey, kDefaultCreep, &context->Creep);
  } else {
    context->BookletLayout = kBookletLayoutOff;
  }

  // 7. Two-sided printing; a booklet prints short edge, and says so.
  readDuplex(context, ticket);
  // Must follow readDuplex, whose result it replaces: a ticket with another value under the
  // panel's key still comes out as the booklet's.
  if (context->BookletLayout == kBookletLayoutOn) context->FinishingDuplex = kBookletDuplex;

  // 8. Finishing, then the pads.
  readFinishing(context, ticket);
  readPads(context, ticket);

  // 9. Special pages rule out pads.
  if (isSpecialPageConfigured(ticket)) context->padsEnabled = false;

  // Runs after all fields are final, including the pad flag that special pages may have cleared,
  // so nothing is shown and then changed.
  showReadInControls(context, ticket);
}

OSStatus writeTicket(_PaperOutputContext* context, PMTicketRef ticket) {
  // Each write below is tried even if an earlier one failed, so a single refused key does not keep
  // the rest of the settings out of the ticket.
  FirstFailure result;
  const bool bookletOn = context->BookletLayout == kBookletLayoutOn;

  // Writes the stock with the job's own size. WriteBookletJobStockSize must come later, because it
  // puts a sheet or forced size over this one; the other way round, this line would wipe it out.
  result.note(setOwnedDictionary(ticket, kJobLevelStockKey, context->jobLevelStock->asTicket()));
  // An unset destination is stored by leaving the key out, and reads back as
  // kOutputDestinationWhenMissing.
  if (context->FinishingOutputDestination == kSettingMapUnsetValue)
    result.note(removeItem(ticket, kFinishingOutputDestinationKey));
  else
    result.note(setIndex(ticket, kFinishingOutputDestinationKey, context->FinishingOutputDestination));
  result.note(setIndex(ticket, kFinishingOutputColorKey, context->FinishingOutputColor));
  result.note(writeJobTypeDictionary(context, ticket));
  // The forms are written only for the job type that uses them. For other types a dictionary
  // already in the ticket is left in place.
  if (context->JobType == kJobTypeBackgroundForms && context->backgroundForms)
    result.note(setOwnedDictionary(ticket, kBackgroundFormsOptionsKey, context->backgroundForms->asTicket()));

  // The booklet's sheet size in the job stock follows the booklet layout in
  // force, so a write before the panel was shown keeps what the driver reads.
  Boolean forcedNewSize = false;
  // Passes the context's stock as the own size, so the record follows a paper the user has just
  // changed. forcedNewSize comes back true only if a sheet size was really put into the stock.
  result.note(WriteBookletJobStockSize(ticket, bookletOn, context->bookletNewSize, context->jobLevelStock,
                                       &forcedNewSize));
  // Until the panel has been opened the booklet and two-sided keys are left as the ticket has
  // them.
  if (context->opened) {
    result.note(setBoolean(ticket, kBookletLayoutKey, bookletOn));
    if (bookletOn) {
      result.note(setIndex(ticket, kBookletDrawOutlinesKey, context->BookletDrawOutlines));
      // This key tells a later read that the stock's Size is the booklet sheet, so it must agree
      // with what the settling above did; hence its answer is stored and not the setting itself.
      result.note(setBoolean(ticket, kBookletForceNewSizeKey, forcedNewSize, kPaperOutputBookletClient));
      result.note(setIndex(ticket, kGutterKey, context->Gutter, kPaperOutputBookletClient));
      result.note(setIndex(ticket, kCreepKey, context->Creep, kPaperOutputBookletClient));
      // The context is changed along with the ticket, so that the writes just below and later
      // writes agree with the booklet.
      context->FinishingDuplex = kBookletDuplex;
    }
    // Anything but the three known values is held back, and the ticket keeps what it had. A valid
    // value goes to all three sources readDuplex consults, so they cannot disagree after this
    // write.
    if (IsDuplexTicketValue(context->FinishingDuplex)) {
      PPDSetCurrentChoice(ticket, kDuplexMainKeyword, PPDChoiceForTicketValue(kDuplexMainKeyword, context->FinishingDuplex));
      result.note(setIndex(ticket, kFinishingDuplexKey, context->FinishingDuplex));
      result.note(setIndex(ticket, kPMDuplexingKey, context->FinishingDuplex));
    }
  }

  result.note(setSInt32(ticket, kFinishingOptionsKey, context->FinishingOptions));
  result.note(setSInt32(ticket, kFinishingOffsetKey, context->FinishingOffset));
  result.note(setSInt32(ticket, kFinishingOffsetEnableSubsetKey, context->FinishingOffsetEnableSubset));
  if (context->FinishingOffsetEnableSubset)
    result.note(setSInt32(ticket, kFinishingOffsetPagesPerSubsetKey, context->FinishingOffsetPagesPerSubset));

  // Pads use result as well, so a failure there is reported only if nothing failed before it.
  writePads(context, ticket, &result);

  result.note(setSInt32(ticket, kFinishingSlipSheetKey, context->FinishingSlipSheet));
  result.note(setSInt32(ticket, kFinishingFoldValueKey, context->FinishingFoldValue));
  result.note(setSInt32(ticket, kFinishingZFoldValueKey, context->FinishingZFoldValue));
  // The off marker takes the place of the value in the ticket only; the context keeps its value
  // for when the feature is turned on again. Trim below works the same way.
  result.note(setSInt32(ticket, kFinishingSquareFoldValueKey,
                        context->squareFoldEnabled ? context->FinishingSquareFoldValue : kFinishingFeatureOff));
  result.note(setSInt32(ticket, kFinishingTrimLengthValueKey,
                        context->trimEnabled ? context->FinishingTrimLengthValue : kFinishingFeatureOff));
  result.note(setSInt32(ticket, kFinishingCoilPunchValueKey, context->FinishingCoilPunchValue));
  result.note(setSInt32(ticket, kFinishingHolePunchValueKey, context->FinishingHolePunchValue));
  result.note(setSInt32(ticket, kFinishingHolePunchOptionsKey, context->FinishingHolePunchOptions));
  result.note(setSInt32(ticket, kFinishingStaple1ValueKey, context->FinishingStaple1Value));
  result.note(setSInt32(ticket, kFinishingStaple2ValueKey, context->FinishingStaple2Value));
  result.note(setSInt32(ticket, kFinishingStapleCenterValueKey, context->FinishingStapleCenterValue));
  result.note(setSInt32(ticket, kFinishingBindValueKey, context->FinishingBindValue));
  result.note(PMTicketSetCFString(ticket, kPaperOutputClient, kFinishingCustomKey,
                                  context->FinishingCustom ? context->FinishingCustom : CFSTR(""), kPMUnlocked));
  return result.status;
}

// Undoes the cast Prologue makes when it hands the context to the host. A NULL handle stays NULL,
// which the entry points test for.
_PaperOutputContext* asContext(PMPDEContext context) { return reinterpret_cast<_PaperOutputContext*>(context); }

void releaseContext(_PaperOutputContext* context) {
  // These are the strings the context owns. The bundle is not among them, since it was obtained
  // with a Get call and not a copy; the pane and the session belong to the host.
  for (CFStringRef* field : {&context->title, &context->SavedJobName, &context->defaultJobLocation,
                             &context->SavedJobLocation, &context->SecurePrintPassword, &context->FinishingCustom,
                             &context->PadBackCover})
    CFReleaseAndNULL(reinterpret_cast<CFTypeRef*>(field));
  releaseDictionary(&context->jobTypeDictionary);
  delete context->jobLevelStock;
  delete context->padBackCoverStock;
  delete context->backgroundForms;
  delete context;
}

// The named-paper lists are the process's: only the last pane to go
// deletes them (which writes the library file).
void releaseStockLibraryLists() {
  // Counts on the departing context having been taken out of the list already. Called before that,
  // it would find the list non-empty and the lists would stay allocated.
  if (!livePaperOutputContexts.empty()) return;
  // currentStockLibraryList may be a second pointer to the list about to be deleted, so it is
  // cleared first. If it points to another list it is left alone.
  if (currentStockLibraryList && currentStockLibraryList == _stockLibraryList) currentStockLibraryList = nullptr;
  delete _stockLibraryList;
  // Back to NULL so that Initialize of a later pane creates the lists anew.
  _stockLibraryList = nullptr;
  delete _stockLibraryOrderList;
  _stockLibraryOrderList = nullptr;
}

// The entries are matched to the interface by position alone, so their order must follow the
// struct, after the three leading reserved slots.
const PDEPanelInterfaceTable kPaperOutputInterfaceTable = {
    {nullptr, nullptr, nullptr}, PaperOutputPrologue, PaperOutputInitialize, PaperOutputSync,
    PaperOutputGetSummaryText,   PaperOutputOpen,     PaperOutputClose,      PaperOutputTerminate,
};

}  // namespace

// The same "nothing chosen" appears under several codes per feature. count tells how many entries
// of codes are meant: the rows with 2 end in a filler 0 that is not looked at.
const _FinishingNoneEncoding FinishingNoneEncodings[] = {
    {kNoneHolePunch, {0, 1, kHolePunchNone}, 3},
    {kNoneStaple, {0, kStapleNone, 0}, 2},
    {kNoneBind, {0, kBindNone, 0}, 2},
    {kNoneZFold, {0, 1, kZFoldNone}, 3},
    {kNoneFold, {0, 1, kFoldNoneCode}, 3},
};

bool IsFinishingValueNone(FinishingNoneKind kind, SInt32 value) {
  // Example: for hole punch, 0, 1 and kHolePunchNone all answer true. A kind without a row answers
  // false, so a new feature needs its row in the table.
  for (const _FinishingNoneEncoding& row : FinishingNoneEncodings) {
    if (row.kind != kind) continue;
    for (UInt8 i = 0; i < row.count; ++i)
      if (row.codes[i] == value) return true;
    return false;
  }
  return false;
}

Boolean StaplesChosen(const _PaperOutputContext* context) {
  // One value outside the staple row's none codes is enough. Without a context the answer is
  // false.
  return context && (!IsFinishingValueNone(kNoneStaple, context->FinishingStaple1Value) ||
                     !IsFinishingValueNone(kNoneStaple, context->FinishingStaple2Value) ||
                     !IsFinishingValueNone(kNoneStaple, context->officeFourStapleValue));
}

bool IsDuplexTicketValue(SInt32 value) {
  // Zero, the unset value and anything else outside the three constants fail here, and this test
  // decides whether writeTicket touches the two-sided keys.
  return value == kDuplexSimplex || value == kDuplexLongEdge || value == kDuplexShortEdge;
}

LongDateTime SameTimeNextLocalDay(LongDateTime time) {
  LongDateRec date;
  LongSecondsToDate(&time, &date);
  // Works on the calendar fields and not on seconds, so hour and minute stay as they were. Day 31
  // of a 31-day month becomes day 32, which converts to day 1 of the next month.
  ++date.ld.day;  // the conversion carries a day past the month's end over
  LongDateTime next = 0;
  LongDateToSeconds(&date, &next);
  return next;
}

LongDateTime StartOfNextLocalDay(LongDateTime now) {
  LongDateRec date;
  LongSecondsToDate(&now, &date);
  // Going back to today's midnight first makes the result independent of the hour: 14:20 gives
  // 00:00 today and then 00:00 tomorrow. At exactly 00:00 the answer is still the following
  // midnight, never the present moment.
  date.ld.hour = date.ld.minute = date.ld.second = 0;
  LongDateTime midnight = 0;
  LongDateToSeconds(&date, &midnight);
  return SameTimeNextLocalDay(midnight);
}

OSStatus WriteBookletJobStockSize(PMTicketRef ticket, Boolean bookletOn, SInt32 bookletNewSize,
                                  const Stock* ownStock, Boolean* forcedNewSize) {
  // Cleared before anything can fail, so the caller may use it whatever status comes back.
  if (forcedNewSize) *forcedNewSize = false;
  JobStockSizeParts parts;
  parts.bookletOn = bookletOn;
  parts.bookletSheet = bookletNewSize;
  // A booklet change must not lose the forced size, so it is read from the record and handed back
  // to the settling, which stores it again.
  parts.forced = recordedForcedSize(ticket);
  // Without ownStock the field stays NULL and the settling falls back on the ticket's record or
  // stock. A NULL result with ownStock given can only be a lack of memory.
  CFMutableDictionaryRef own = ownStock ? createSizeDictionary(*ownStock) : nullptr;
  if (ownStock && !own) return memFullErr;
  parts.own = own;
  // Retained: the settling replaces the record the forced size lives in.
  if (parts.forced) CFRetain(parts.forced);
  const OSStatus status = settleJobStockSize(ticket, parts);
  if (parts.forced) CFRelease(parts.forced);
  if (own) CFRelease(own);
  // With the booklet on but no sheet chosen the answer stays false: the Size was then not set to a
  // sheet, and a later read must not take it for one.
  if (forcedNewSize && bookletOn && status == noErr && bookletNewSize != kSettingMapUnsetValue) *forcedNewSize = true;
  return status;
}

OSStatus WriteForcedJobStockSize(PMTicketRef ticket, SInt32 forceSize, SInt32 forceWidth, SInt32 forceLength) {
  JobStockSizeParts parts;
  // The booklet's state is taken from the ticket, since this call has no context. It needs to be
  // known so that changing the forced size leaves a booklet sheet in place.
  parts.bookletOn = readBoolean(ticket, kBookletLayoutKey) == 1;
  // With the force key true the stock's present Size is the booklet sheet. Passing it on lets it
  // keep its precedence while the new forced size goes into the record behind it.
  if (parts.bookletOn && readBoolean(ticket, kBookletForceNewSizeKey) == 1)
    if (CFDictionaryRef stock = readDictionary(ticket, kJobLevelStockKey)) dictSInt32(stock, CFSTR("Size"), &parts.bookletSheet);
  CFMutableDictionaryRef forced = nullptr;
  // A code below kFirstForcedSize turns the forced size off: forced stays NULL, and the settling
  // falls back to the booklet's state or to the job's own size.
  if (forceSize >= kFirstForcedSize) {
    forced = copySizeKeys(nullptr);
    if (!forced) return memFullErr;
    CFDictionarySetNumber(forced, CFSTR("Size"), &forceSize, kCFNumberSInt32Type);
    // Only a custom size has dimensions of its own; for the others the width and length arguments
    // are ignored.
    if (forceSize == kStockSizeCustom) {
      CFDictionarySetNumber(forced, CFSTR("Width"), &forceWidth, kCFNumberSInt32Type);
      CFDictionarySetNumber(forced, CFSTR("Length"), &forceLength, kCFNumberSInt32Type);
    }
  }
  parts.forced = forced;
  // parts.own is left NULL here, so the job's own size comes from the record or, for a first
  // override, from the stock as it stands.
  const OSStatus status = settleJobStockSize(ticket, parts);
  if (forced) CFRelease(forced);
  return status;
}

Boolean ReadForcedJobStockSize(PMTicketRef ticket, SInt32* size, SInt32* width, SInt32* length) {
  CFDictionaryRef forced = recordedForcedSize(ticket);
  SInt32 code = kSettingMapUnsetValue;
  // On false none of the outputs has been written, so callers can preset them. Codes below
  // kFirstForcedSize count as off, the same limit the writer uses.
  if (!forced || !dictSInt32(forced, CFSTR("Size"), &code) || code < kFirstForcedSize) return false;
  if (size) *size = code;
  // For a standard size the width and length outputs keep what the caller put in them.
  if (code == kStockSizeCustom) {
    if (width) dictSInt32(forced, CFSTR("Width"), width);
    if (length) dictSInt32(forced, CFSTR("Length"), length);
  }
  return true;
}

Boolean ApplyJobStockOwnSize(PMTicketRef ticket, Stock* stock) {
  // With neither a booklet nor a forced size the stock already shows the job's own size, so
  // nothing is done even if a record happens to be there.
  if (!stock || (readBoolean(ticket, kBookletLayoutKey) != 1 && !recordedForcedSize(ticket))) return false;
  return RestoreJobStockOwnSize(ticket, stock);
}

Boolean RestoreJobStockOwnSize(PMTicketRef ticket, Stock* stock) {
  if (!stock) return false;
  // Does not ask whether an override is on; callers wanting that test use ApplyJobStockOwnSize. No
  // record means the stock is left as it is.
  CFDictionaryRef own = readDictionary(ticket, kJobLevelStockOwnSizeKey);
  if (!own) return false;
  SInt32 size = kSettingMapUnsetValue;
  // A record without Size leaves the unset value, which is then set on purpose: the job's own
  // stock had no size chosen.
  dictSInt32(own, CFSTR("Size"), &size);
  stock->setSize(size);
  SInt32 width = kSettingMapUnsetValue, length = kSettingMapUnsetValue;
  // Width and length are applied only as a pair and only for a custom size. A record holding just
  // one of them leaves both of the stock's dimensions alone.
  if (stock->size() == kStockSizeCustom && dictSInt32(own, CFSTR("Width"), &width) &&
      dictSInt32(own, CFSTR("Length"), &length)) {
    stock->setWidth(width);
    stock->setLength(length);
  }
  return true;
}

Boolean isSpecialPageConfigured(PMTicketRef ticket) {
  for (CFStringRef key : {kSpecialPagesExceptionListKey, kSpecialPagesInsertListKey}) {
    CFArrayRef list = nullptr;
    if (PMTicketGetCFArray(ticket, kPMTopLevel, kPMTopLevel, key, &list) == noErr && list)
      return CFArrayGetCount(list) > 0;
  }
  // A cover counts by the mere presence of its dictionary, whatever the dictionary holds.
  for (CFStringRef key : {kSpecialPagesFrontCoverKey, kSpecialPagesBackCoverKey})
    if (readDictionary(ticket, key)) return true;
  return false;
}

OSStatus PaperOutputSyncTicket(_PaperOutputContext* context, PMTicketRef ticket, Boolean direction) {
  if (!context) return kPMInvalidPrintSession;
  if (!ticket) return kNoTicketErr;
  // 1 reads the ticket into the context and 0 writes it back; any other value does nothing and
  // succeeds. A read reports no error, since missing keys have defaults or keep the former value.
  if (direction == 1) {
    readTicket(context, ticket);
    return noErr;
  }
  if (direction == 0) return writeTicket(context, ticket);
  return noErr;
}

// The host keeps the table it is given and never frees the object, so one
// object serves every call rather than a new allocation each time.
extern "C" __attribute__((visibility("default"))) OSStatus GetPaperOutputPanelInterface(PDEPanelInterface** out) {
  static PDEPanelInterface paperOutputInterface = {&kPaperOutputInterfaceTable};
  if (out) *out = &paperOutputInterface;
  return noErr;
}

OSStatus PaperOutputPrologue(PMPDEContext* context, OSType* creator, CFStringRef* kind, CFStringRef* title,
                             UInt32* maxH, UInt32* maxV) {
  // The nothrow form turns a failed allocation of the context into a status for the host instead
  // of an exception.
  auto* po = new (std::nothrow) _PaperOutputContext{};
  if (!po) return kPaperOutputContextErr;
  // Only defaults are set here, because the host hands over the session and pane later, in
  // Initialize, which then reads the ticket over these values.
  po->SavedJobName = CFSTR("");
  po->defaultJobLocation = kDefaultJobLocation;
  po->FinishingCustom = CFSTR("");
  po->FinishingOffsetPagesPerSubset = 1;
  po->jobLevelStock = new Stock();
  DefaultStock(po->jobLevelStock, 0);
  po->padBackCoverStock = new Stock();
  DefaultStock(po->padBackCoverStock, 0);
  po->padBackCoverIndex = kPadBackCoverPrinterDefault;
  // 1 is one of the codes FinishingNoneEncodings lists as no hole punch, so a new context has no
  // punching chosen.
  po->FinishingHolePunchValue = 1;
  po->FinishingOutputDestination = 1;
  po->UseJobName = true;
  po->useDefaultLocation = true;
  po->Gutter = kDefaultGutter;
  po->Creep = kDefaultCreep;
  po->BookletLayout = kBookletLayoutOff;
  po->backgroundForms = new BackgroundFormsOptions();
  // Starts empty and is replaced by the first read, either by a copy of the ticket's dictionary or
  // by a fresh one with defaults.
  po->jobTypeDictionary =
      CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  po->FinishingSquareFoldValue = kSquareFoldNormal;
  po->squareFoldTrimAllowed = true;
  po->trimUnits = kTrimUnitsMillimetres;
  po->duplexChoice = kDuplexSimplex;
  po->bookletNewSize = kSettingMapUnsetValue;
  // Gives the delayed print time a moment that still lies ahead; a time in the ticket replaces it
  // on reading.
  po->DelayedPrintTime = StartOfNextLocalDay(PlatformGetLongDateTime());
  // A Get call, so the bundle is borrowed and not released with the context. Without the bundle
  // there is no title, and the host's title output is left untouched.
  po->bundle = CFBundleGetBundleWithIdentifier(CFSTR(kOrvelPDEBundleIdentifier));
  if (po->bundle)
    po->title = CFBundleCopyLocalizedString(po->bundle, kPaperOutputTitleKey, kLocalizedStringNotFound, nullptr);

  // From here on the context counts as live and keeps the shared stock lists from being deleted
  // until its own Terminate.
  livePaperOutputContexts.push_back(po);
  _paperOutputContext = po;
  if (context) *context = reinterpret_cast<PMPDEContext>(po);
  if (creator) *creator = kPaperOutputCreator;
  if (kind) *kind = kPaperOutputKind;
  // The host receives the context's own reference without an extra retain; releaseContext drops it
  // in Terminate.
  if (title && po->title) *title = po->title;
  if (maxH) *maxH = 0;
  if (maxV) *maxV = 0;
  return noErr;
}

OSStatus PaperOutputInitialize(PMPDEContext context, PMPDEFlags*, PMPDERef, ControlRef pane, PMPrintSession session) {
  _PaperOutputContext* po = asContext(context);
  if (!po || !session) return kPaperOutputContextErr;
  po->pane = pane;
  po->printSession = session;
  // The lists are shared by all panes, so the first one creates them and later ones find them.
  // They must exist before the read below, which is why they come ahead of the Sync.
  if (!_stockLibraryList) {
    _stockLibraryList = new StockLibraryList();
    currentStockLibraryList = _stockLibraryList;
  }
  if (!_stockLibraryOrderList) _stockLibraryOrderList = new StockLibraryOrderList();
  // The first read, with direction 1; its status becomes the result of Initialize, so a session
  // without a usable ticket makes the call fail.
  return PaperOutputSync(context, session, 1);
}

OSStatus PaperOutputSync(PMPDEContext context, PMPrintSession session, Boolean direction) {
  _PaperOutputContext* po = asContext(context);
  if (!po || !session) return kPMInvalidPrintSession;
  PMTicketRef ticket = nullptr;
  // The ticket is fetched anew on each call and not kept in the context, so a session that changes
  // tickets is followed.
  OSStatus status = GetTicketFromSession(session, kPDE_PMPrintSettingsRef, &ticket);
  if (status != noErr) return status;
  if (!ticket) return kNoTicketErr;
  return PaperOutputSyncTicket(po, ticket, direction);
}

OSStatus PaperOutputGetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* summaries) {
  // The outputs are cleared before the context is checked, so the host finds NULL and no leftover
  // pointers on the error path too.
  if (titles) *titles = nullptr;
  if (summaries) *summaries = nullptr;
  return context ? noErr : kPaperOutputContextErr;
}

OSStatus PaperOutputClose(PMPDEContext context) {
  _PaperOutputContext* po = asContext(context);
  if (!po) return kPaperOutputContextErr;
  // The bounds are saved before the control is disposed, as they cannot be asked for afterwards.
  // Clearing the pointer keeps later reads from drawing into a dead control; the context itself
  // lives on until Terminate.
  if (po->paperSummaryView) {
    GetControlBounds(po->paperSummaryView, &po->paperSummaryBounds);
    DisposeControl(po->paperSummaryView);
    po->paperSummaryView = nullptr;
  }
  if (po->finishingSummaryView) {
    GetControlBounds(po->finishingSummaryView, &po->finishingSummaryBounds);
    DisposeControl(po->finishingSummaryView);
    po->finishingSummaryView = nullptr;
  }
  return noErr;
}

OSStatus PaperOutputTerminate(PMPDEContext context, OSStatus) {
  _PaperOutputContext* po = asContext(context);
  if (!po) return kPaperOutputContextErr;
  // Must run while the context is alive, since the menu's data is a field inside it. A menu that
  // was never set up is not finalized.
  if (po->stockMenuInitialized) FinalizeStockMenuButton(po->stockMenuButton, &po->stockMenuData);
  // The handler receives the context as its user data, so it has to be gone before the context is
  // deleted.
  if (po->eventHandler) RemoveEventHandler(po->eventHandler);
  po->eventHandler = nullptr;
  ForgetBookletPaperOutputContext(po);
  // Has to precede releaseStockLibraryLists, which looks at whether this list is empty.
  livePaperOutputContexts.erase(std::remove(livePaperOutputContexts.begin(), livePaperOutputContexts.end(), po),
                                livePaperOutputContexts.end());
  // If the newest pane goes, the most recently created of those left takes its place; closing an
  // older pane does not change the pointer.
  if (_paperOutputContext == po)
    _paperOutputContext = livePaperOutputContexts.empty() ? nullptr : livePaperOutputContexts.back();
  releaseStockLibraryLists();
  // Last of all, because every step above still reads from or compares with the context.
  releaseContext(po);
  return noErr;
}
