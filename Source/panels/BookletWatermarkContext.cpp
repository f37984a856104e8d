// The Booklet/Watermark panel: maps, entry points and ticket
// synchronisation.
#include "panels/BookletWatermarkContext.h"

#include <cstdio>
#include <new>

#include "panels/BookletWatermarkPanel.h"
#include "panels/watermark/FontEmbedding.h"
#include "panels/watermark/WatermarkLibrary.h"
#include "paperoutput/PaperOutputContext.h"
#include "services/PPDAccess.h"
#include "services/TicketAccess.h"
#include "stock/JobPages.h"
#include "stock/Stock.h"

// Rows: key, value, command, installed feature, required state.
const _SettingMap EnabledDisabledMap[] = {
    {CFSTR("Enabled"), 1, 0, NULL, false},
    {CFSTR("Disabled"), 2, 0, NULL, false},
    {NULL, 0, 0, NULL, false},
};

const _SettingMap PageBordersMap[] = {
    {CFSTR("No Page Borders"), 1, 0, NULL, false},
    {CFSTR("Draw Page Borders"), 2, 0, NULL, false},
    {NULL, 0, 0, NULL, false},
};

// The fixed items only. The watermarks themselves come from listOfWatermarks, and their items
// carry kWatermarkCommandChoose with the list index as ref.
const _SettingMap WatermarkMap[] = {
    {CFSTR("NoWatermark"), 1, kWatermarkCommandNone, NULL, false},
    {CFSTR("-"), kWatermarkSeparatorRef, 0, NULL, false},
    {CFSTR("Options"), kWatermarkOptionsRef, kWatermarkCommandOptions, NULL, false},
    {CFSTR("New..."), kWatermarkNewRef, kWatermarkCommandNew, NULL, false},
    {CFSTR("Edit..."), kWatermarkEditRef, kWatermarkCommandEdit, NULL, false},
    {CFSTR("Delete"), kWatermarkDeleteRef, kWatermarkCommandDelete, NULL, false},
    {NULL, 0, 0, NULL, false},
};

// Two independent groups share this menu: values 1 to 3 choose the layer, 4 and 5 the pages, with
// the separator between them.
const _SettingMap WatermarkOptionsMap[] = {
    {CFSTR("WatermarkBackground"), 1, kWatermarkCommandBackground, NULL, false},
    {CFSTR("WatermarkBlend"), 2, kWatermarkCommandBlend, NULL, false},
    {CFSTR("WatermarkForeground"), 3, kWatermarkCommandForeground, NULL, false},
    {CFSTR("-"), kWatermarkSeparatorRef, 0, NULL, false},
    {CFSTR("WatermarkPrintOnAllPages"), 4, kWatermarkCommandAllPages, NULL, false},
    {CFSTR("WatermarmPrintOnPage1Only"), 5, kWatermarkCommandFirstPage, NULL, false},
    {NULL, 0, 0, NULL, false},
};

const _SettingMap BookletWatermarkBackgroundFormsMap[] = {
    {CFSTR("None"), 1, kFormsCommandNone, NULL, false},
    {CFSTR("-"), 2, 0, NULL, false},
    {CFSTR("Setup..."), 3, kFormsCommandSetup, NULL, false},
    {NULL, 0, 0, NULL, false},
};

// The watermark names, owned here and shared by every panel in the process.
// LoadBookletWatermarkList replaces the array, so borrowed entries and list indexes do not outlast
// a reload.
CFMutableArrayRef listOfWatermarks = NULL;

namespace {

// The duplex value that was in force before booklet layout forced its own, put back when booklet
// goes off. 0 means none was recorded. It is shared by all panels of the process, not kept in the
// context.
SInt32 previousSelection = 0;

// kPanelError answers a missing context, a missing session at Initialize or a failed allocation;
// kSyncError answers missing arguments of the two Sync functions.
constexpr OSStatus kPanelError = -9530;
constexpr OSStatus kSyncError = -30879;
// Entries are written under one of these two clients: gutter, creep and the forced-size flag under
// kBookletClient, the others under kClient. Reading goes through kPMTopLevel for both.
#define kClient CFSTR("com.orvel.printingmanager")
#define kBookletClient CFSTR("V")
#define kSizeKey CFSTR("Size")

// The host's context is the pointer that Prologue made, only cast, so NULL stays NULL and the
// callers test for it.
_BookletWatermarkContext* asPanel(PMPDEContext context) {
  return reinterpret_cast<_BookletWatermarkContext*>(context);
}

// ---- The ticket's values ------------------------------------------------------

OSStatus setNumber(PMTicketRef ticket, CFStringRef key, SInt32 value, CFNumberType type,
                   CFStringRef client = kClient) {
  CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, type, &value);
  if (!number) return memFullErr;
  const OSStatus status = PMTicketSetCFNumber(ticket, client, key, number, kPMUnlocked);
  CFRelease(number);
  return status;
}

OSStatus setFlag(PMTicketRef ticket, CFStringRef key, bool on, CFStringRef client = kClient) {
  return PMTicketSetCFBoolean(ticket, client, key, on ? kCFBooleanTrue : kCFBooleanFalse, kPMUnlocked);
}

// The dictionary (released by the call) under key.
OSStatus putDictionary(PMTicketRef ticket, CFStringRef key, CFDictionaryRef dict) {
  // Taking over the reference lets callers pass asTicket() directly; a dictionary that could not
  // be made then shows up as memFullErr instead of a write.
  if (!dict) return memFullErr;
  const OSStatus status = PMTicketSetCFDictionary(ticket, kClient, key, dict, kPMUnlocked);
  CFRelease(dict);
  return status;
}

bool number(PMTicketRef ticket, CFStringRef key, SInt32* out) {
  CFNumberRef value = NULL;
  if (PMTicketGetCFNumber(ticket, kPMTopLevel, kPMTopLevel, key, &value) != noErr || !value) return false;
  // The comma drops CFNumberGetValue's own answer: a number that is present counts as found even
  // if the conversion to 32 bits was not exact.
  return CFNumberGetValue(value, kCFNumberSInt32Type, out), true;
}

SInt32 numberOr(PMTicketRef ticket, CFStringRef key, SInt32 missing) {
  SInt32 value = missing;
  return number(ticket, key, &value) ? value : missing;
}

// A missing entry and a failed lookup both count as off.
bool flagOn(PMTicketRef ticket, CFStringRef key) {
  CFBooleanRef value = NULL;
  return PMTicketGetCFBoolean(ticket, kPMTopLevel, kPMTopLevel, key, &value) == noErr && value &&
         CFBooleanGetValue(value);
}

// The dictionary is borrowed from the ticket and must not be released; NULL stands for a missing
// entry or an error.
CFDictionaryRef dictionaryOf(PMTicketRef ticket, CFStringRef key) {
  CFDictionaryRef dict = NULL;
  return PMTicketGetCFDictionary(ticket, kPMTopLevel, kPMTopLevel, key, &dict) == noErr ? dict : NULL;
}

CFStringRef stringOf(PMTicketRef ticket, CFStringRef key) {
  CFStringRef s = NULL;
  return PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, key, &s) == noErr ? s : NULL;
}

void release(PMTicketRef ticket, CFStringRef key) { PMTicketReleaseItem(ticket, key); }

void replaceString(CFStringRef* field, CFStringRef value) {
  // Retained before the release, so storing the string already held cannot free it in between.
  if (value) CFRetain(value);
  if (*field) CFRelease(*field);
  *field = value;
}

MenuRef menuOf(ControlRef popup) { return BookletWatermarkPopupMenu(popup); }

// ---- Reading -------------------------------------------------------------------

// Whether any special page is set: a list with an entry or a cover, every
// key looked at (an empty list says nothing of the others).
bool anySpecialPage(PMTicketRef ticket) {
  for (CFStringRef key : {kSpecialPagesExceptionListKey, kSpecialPagesInsertListKey}) {
    CFArrayRef list = NULL;
    if (PMTicketGetCFArray(ticket, kPMTopLevel, kPMTopLevel, key, &list) == noErr && list &&
        CFArrayGetCount(list) > 0)
      return true;
  }
  // A cover counts by its mere presence, whatever its dictionary says.
  return dictionaryOf(ticket, kSpecialPagesFrontCoverKey) || dictionaryOf(ticket, kSpecialPagesBackCoverKey);
}

void readBooklet(_BookletWatermarkContext* c, PMTicketRef ticket) {
  if (c->bookletPopup) {
    // Special pages and the booklet choice exclude each other in the panel: the popup is disabled
    // while any are set and enabled again by the next read that finds none.
    if (anySpecialPage(ticket))
      DisableControl(c->bookletPopup);
    else
      EnableControl(c->bookletPopup);
  }
  // The fold is read whether or not booklet is on, just as writeBooklet writes it in both cases.
  c->bookletFold = numberOr(ticket, kFinishingFoldValueKey, 1);
  // A ticket that says booklet on has its duplex forced already.
  c->duplexForced = flagOn(ticket, kBookletLayoutKey);
  // With booklet off, outlines, gutter and creep keep what the context held, so they are still
  // there when the user turns booklet on again.
  if (c->duplexForced) {
    c->bookletLayout = kBWBookletOn;
    c->drawOutlines = numberOr(ticket, kBookletDrawOutlinesKey, kBWNoPageBorders);
    c->gutter = numberOr(ticket, kGutterKey, kBWDefaultGutter);
    c->creep = numberOr(ticket, kCreepKey, 0);
    // The stock's size is taken as the booklet's paper size only when the ticket says booklet
    // forced it; otherwise it is the job's own size and newPaperSize stays as it was.
    if (flagOn(ticket, kBookletForceNewSizeKey))
      if (CFDictionaryRef stock = dictionaryOf(ticket, kJobLevelStockKey))
        CFDictionaryGetNumber(stock, kSizeKey, &c->newPaperSize, kCFNumberSInt32Type);
    if (c->bordersPopup) EnableControl(c->bordersPopup);
  } else {
    c->bookletLayout = kBWBookletOff;
    if (c->bordersPopup) DisableControl(c->bordersPopup);
  }
  if (c->bookletPopup) SetControl32BitValue(c->bookletPopup, c->bookletLayout);
  if (c->bordersPopup) SetControl32BitValue(c->bordersPopup, c->drawOutlines);
}

void readForms(_BookletWatermarkContext* c, PMTicketRef ticket) {
  // This reference keeps the history alive across the delete below. Without it the old record
  // could be the last holder, and its going would save the history and make the new record read
  // the file again.
  BackgroundFormsHistoryRef history = c->backgroundForms ? c->backgroundForms->history() : nullptr;
  if (CFDictionaryRef forms = dictionaryOf(ticket, kBackgroundFormsOptionsKey)) {
    if (!c->backgroundForms) c->backgroundForms = new BackgroundFormsOptions(history);
    c->backgroundForms->fromTicket(forms);
    MarkChosenBackgroundForm(c);
  } else {
    // No dictionary in the ticket means no form settings, so the old record is replaced by one
    // with defaults that shares the same history.
    delete c->backgroundForms;
    c->backgroundForms = new BackgroundFormsOptions(history);
  }
}

void readWatermark(_BookletWatermarkContext* c, PMTicketRef ticket) {
  // Start from "no watermark": a ticket without a name, or with one the list does not contain,
  // ends with this value.
  c->watermarkItem = kBWNoWatermarkItem;
  CFStringRef name = stringOf(ticket, kWatermarkNameKey);
  const CFIndex count = name && listOfWatermarks ? CFArrayGetCount(listOfWatermarks) : 0;
  for (CFIndex i = 0; i < count; ++i) {
    auto entry = static_cast<CFStringRef>(CFArrayGetValueAtIndex(listOfWatermarks, i));
    // Case is ignored, so a ticket's "DRAFT" finds the list's "Draft"; the first match ends the
    // search.
    if (CFStringCompare(name, entry, kCFCompareCaseInsensitive) != kCFCompareEqualTo) continue;
    if (MenuRef menu = menuOf(c->watermarkPopup)) {
      const UInt16 items = CountMenuItems(menu);
      // Item 1 is "no watermark", so the search starts after it. Items are found by what they
      // carry, not by position.
      for (UInt16 item = 2; item <= items; ++item) {
        URefCon ref = 0;
        MenuCommand command = 0;
        GetMenuItemRefCon(menu, item, &ref);
        GetMenuItemCommandID(menu, item, &command);
        // The command is checked along with the ref, so that an item that is not a watermark is
        // not taken for one because of its number.
        if (command != kWatermarkCommandChoose || static_cast<CFIndex>(ref) != i) continue;
        SetControl32BitValue(c->watermarkPopup, item);
        c->watermarkItem = item;
        break;
      }
    } else {
      // Without a menu the item number is computed from the index, the same rule
      // BookletWatermarkSelectedListIndex reverses.
      c->watermarkItem = BookletWatermarkItemForListIndex(i);
    }
    break;
  }
  // Before Open there is no preview to bring up to date.
  if (c->watermarkItem != kBWNoWatermarkItem && c->opened) RenderBookletWatermarkPreview(c);
  SInt32 firstPage = 0;
  // Only a number that is present and not 0 limits the watermark to the first page; a missing key
  // means all pages.
  c->watermarkPages = number(ticket, kWatermarkFirstPageOnlyKey, &firstPage) && firstPage != 0 ? kBWFirstPageOnly
                                                                                                : kBWAllPages;
  c->watermarkLayer = numberOr(ticket, kWatermarkOptionKey, kBWLayerBlend);
}

void readTicket(_BookletWatermarkContext* c, PMTicketRef ticket) {
  readBooklet(c, ticket);
  readForms(c, ticket);
  readWatermark(c, ticket);
  if (c->panel) HIViewSetNeedsDisplay(c->panel, true);
  if (c->opened) MarkWatermarkMenu(c);
}

// ---- Writing -------------------------------------------------------------------

struct FirstFailure {
  // The first error is kept while the remaining writes still go ahead, so one entry that cannot be
  // set does not hold back the others.
  OSStatus status = noErr;
  void note(OSStatus s) {
    if (status == noErr && s != noErr) status = s;
  }
};

// Duplex is recorded in three places, the printer's current choice and two ticket entries, and
// they are set together so that they agree.
void writeDuplex(PMTicketRef ticket, SInt32 value, FirstFailure* result) {
  PPDSetCurrentChoice(ticket, kDuplexMainKeyword, PPDChoiceForTicketValue(kDuplexMainKeyword, value));
  result->note(setNumber(ticket, kPMDuplexingKey, value, kCFNumberCFIndexType));
  result->note(setNumber(ticket, kFinishingDuplexKey, value, kCFNumberCFIndexType));
}

// The job stock's size for the booklet in force. The job's own size is the
// stock as the ticket holds it, with the size a booklet set aside put back.
void writeJobStockSize(_BookletWatermarkContext* c, PMTicketRef ticket, bool bookletOn, FirstFailure* result) {
  CFDictionaryRef stored = dictionaryOf(ticket, kJobLevelStockKey);
  if (!stored) {  // no job stock to size: only the own size's key goes with booklet off
    // NULL stands for the stock that does not exist.
    if (!bookletOn) result->note(WriteBookletJobStockSize(ticket, false, c->newPaperSize, NULL, NULL));
    return;
  }
  Stock own(stored);
  // The booklet popup wrote booklet layout at once: the own size is taken
  // whatever the ticket says now.
  const bool ownKept = RestoreJobStockOwnSize(ticket, &own);
  // The stock goes back into the ticket only if a size had been set aside and was restored into
  // own; otherwise the stored stock is already the job's.
  if (!bookletOn && ownKept) result->note(putDictionary(ticket, kJobLevelStockKey, own.asTicket()));
  Boolean forced = false;
  result->note(WriteBookletJobStockSize(ticket, bookletOn, c->newPaperSize, &own, &forced));
  // readBooklet relies on this flag to tell a forced size from the job's own one.
  if (bookletOn) result->note(setFlag(ticket, kBookletForceNewSizeKey, forced, kBookletClient));
}

void writeBooklet(_BookletWatermarkContext* c, PMTicketRef ticket, FirstFailure* result) {
  const bool on = c->bookletLayout == kBWBookletOn;
  // The job's own size is read while the ticket still says what the last
  // write said about booklet layout.
  writeJobStockSize(c, ticket, on, result);
  result->note(setFlag(ticket, kBookletLayoutKey, on));
  if (on) {
    // The duplex in force is recorded only on the first write with booklet on. A later write would
    // find kBookletDuplex in the ticket and record that as the user's choice.
    if (!c->duplexForced) {
      SInt32 inForce = previousSelection;
      PPDGetTicketValueForChoiceOrDefault(PPDGetCurrent(), ticket, kDuplexMainKeyword, &inForce);
      // A value that is no duplex setting is ignored, which leaves the last recorded one in place.
      if (IsDuplexTicketValue(inForce)) previousSelection = inForce;
      c->duplexForced = true;
    }
    writeDuplex(ticket, kBookletDuplex, result);
    result->note(setNumber(ticket, kBookletDrawOutlinesKey, c->drawOutlines, kCFNumberCFIndexType));
    result->note(setNumber(ticket, kGutterKey, c->gutter, kCFNumberCFIndexType, kBookletClient));
    fprintf(stderr, "BookletWatermarkPanel - PMTicketSetCFNumber - Gutter - %d\n", int(c->gutter));
    result->note(setNumber(ticket, kCreepKey, c->creep, kCFNumberCFIndexType, kBookletClient));
  } else if (c->duplexForced) {
    // Nothing is put back when nothing was recorded, as when the panel first read a ticket that
    // already had booklet on: duplexForced was then set by readBooklet and the capture above never
    // ran.
    if (previousSelection != 0) writeDuplex(ticket, previousSelection, result);
    c->duplexForced = false;
  }

  result->note(setNumber(ticket, kFinishingFoldValueKey, c->bookletFold, kCFNumberSInt32Type));
  // Three cases: the two booklet folds set kFinishingBookletFold; another fold clears that value
  // to 0 if it is there; any other option in the ticket is written back unchanged.
  SInt32 options = numberOr(ticket, kFinishingOptionsKey, 0);
  if (c->bookletFold == kFoldBiFoldMultipleInside || c->bookletFold == kFoldBookletFoldAndStaple)
    options = kFinishingBookletFold;
  else if (options == kFinishingBookletFold)
    options = 0;
  result->note(setNumber(ticket, kFinishingOptionsKey, options, kCFNumberSInt32Type));

  CFDictionaryRef front = dictionaryOf(ticket, kSpecialPagesFrontCoverKey);
  CFDictionaryRef back = dictionaryOf(ticket, kSpecialPagesBackCoverKey);
  // With booklet on, a back cover equal to the front one is taken out and the front entry stands
  // alone. Covers that differ are both kept.
  if (front && back && on && Cover(front) == Cover(back)) release(ticket, kSpecialPagesBackCoverKey);
}

void writeForms(_BookletWatermarkContext* c, PMTicketRef ticket, FirstFailure* result) {
  BackgroundFormsOptions* forms = c->backgroundForms;
  SInt32 use = 0;
  // Without a merge nothing is written, and a dictionary already in the ticket stays as it is.
  if (!forms || forms->useExistingForm(&use) != noErr || use != 2) return;
  SInt32 jobType = 0;
  if (CFDictionaryRef job = dictionaryOf(ticket, kJobTypeKey);
      job && GetCFIndexFromCFDictionary(job, CFSTR("JobType"), &jobType)) {
    if (jobType == kJobTypeBackgroundForms) {
      // The name for the saved form may have been put into the ticket outside this record, so it
      // is fetched before the whole dictionary is replaced. The temporary record shares the
      // panel's history, so its going neither reads nor writes the file.
      BackgroundFormsOptions saved(dictionaryOf(ticket, kBackgroundFormsOptionsKey), forms->history());
      CFStringRef name = NULL;
      SInt32 useDocumentName = 1;
      saved.newFormString(&name);
      saved.useDocumentName(&useDocumentName);
      // name is borrowed from saved; the setter retains it, so it outlives the temporary record.
      forms->setNewFormString(name);
      forms->setUseDocumentName(useDocumentName);
    } else {
      // A job that is not saved as a form carries no form name, so one left from an earlier choice
      // is cleared.
      forms->setUseDocumentName(0);
      forms->setNewFormString(NULL);
    }
  }
  result->note(putDictionary(ticket, kBackgroundFormsOptionsKey, forms->asTicket()));
}

void writeWatermark(_BookletWatermarkContext* c, PMTicketRef ticket, FirstFailure* result) {
  // Taking the name out is enough to turn the watermark off, since readWatermark goes by the name;
  // layer and pages stay in the ticket.
  if (c->watermarkItem == kBWNoWatermarkItem) {
    release(ticket, kWatermarkNameKey);
    return;
  }
  // -1 when the selected item stands for no entry of the list; the name and the font are then
  // skipped.
  const CFIndex index = BookletWatermarkSelectedListIndex(c);
  if (index >= 0) {
    auto name = static_cast<CFStringRef>(CFArrayGetValueAtIndex(listOfWatermarks, index));
    result->note(PMTicketSetCFString(ticket, kClient, kWatermarkNameKey, name, kPMUnlocked));
    // Embedded once per watermark (a failure is not tried again on every
    // Sync either), until this pane changes the library.
    const bool tried = c->embeddedWatermark && CFStringCompare(c->embeddedWatermark, name, 0) == kCFCompareEqualTo;
    if (!tried) {
      convertFont(kWatermarkLibraryFileName, name, &c->subsetFontName);
      replaceString(&c->embeddedWatermark, name);
    }
    if (c->subsetFontName)
      result->note(PMTicketSetCFString(ticket, kClient, kWatermarkSubsetFontNameKey, c->subsetFontName, kPMUnlocked));
  }
  result->note(setNumber(ticket, kWatermarkOptionKey, c->watermarkLayer, kCFNumberSInt32Type));
  result->note(setNumber(ticket, kWatermarkFirstPageOnlyKey, c->watermarkPages != kBWAllPages ? 1 : 0,
                         kCFNumberSInt32Type));
}

OSStatus writeTicket(_BookletWatermarkContext* c, PMTicketRef ticket) {
  FirstFailure result;
  // The booklet entries are written only while the booklet picture exists and is active; forms and
  // watermark are written regardless.
  if (c->bookletPicture && IsControlActive(c->bookletPicture))
    writeBooklet(c, ticket, &result);
  writeForms(c, ticket, &result);
  writeWatermark(c, ticket, &result);
  return result.status;
}

// The entries are matched by position, so their order has to follow the interface's declaration.
const PDEPanelInterfaceTable kBookletWatermarkTable = {
    {NULL, NULL, NULL},
    BookletWatermarkPrologue,
    BookletWatermarkInitialize,
    BookletWatermarkSync,
    BookletWatermarkGetSummaryText,
    BookletWatermarkOpen,
    BookletWatermarkClose,
    BookletWatermarkTerminate};

}  // namespace

// The host keeps the table it is given and never frees the object.
extern "C" __attribute__((visibility("default"))) OSStatus GetBookletWatermarkPanelInterface(PDEPanelInterface** out) {
  // One static object serves every call, so the pointer stays valid for as long as the code is
  // loaded.
  static PDEPanelInterface bookletWatermarkInterface = {&kBookletWatermarkTable};
  if (out) *out = &bookletWatermarkInterface;
  return noErr;
}

void LoadBookletWatermarkList(CFBundleRef bundle) {
  if (listOfWatermarks) CFRelease(listOfWatermarks);
  listOfWatermarks = NULL;
  // When the library cannot be read, the default watermarks are created and the read is tried once
  // more. If that fails too, an empty list is used, so that later code meets NULL only when memory
  // ran out.
  if (!loadWatermarkList(kWatermarkLibraryFileName, NULL, &listOfWatermarks)) {
    CreateDefaultWatermarks(bundle);
    if (!loadWatermarkList(kWatermarkLibraryFileName, NULL, &listOfWatermarks))
      listOfWatermarks = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  }
  if (!listOfWatermarks || CFArrayGetCount(listOfWatermarks) == 0) return;
  _WatermarkData first;
  auto name = static_cast<CFStringRef>(CFArrayGetValueAtIndex(listOfWatermarks, 0));
  loadWatermarkData(kWatermarkLibraryFileName, name, &first);
  // A first entry with neither text nor image file is no usable watermark and is left out.
  // ["blank", "Draft", "Copy"] with an empty first record becomes ["Draft", "Copy"], so "Draft"
  // has index 0. Only the list in memory changes.
  if (first.text.empty() && first.fileName.empty()) CFArrayRemoveValueAtIndex(listOfWatermarks, 0);
}

// Menu items count from 1 and item 1 is "no watermark", so index 0 is item 2 and index 3 is item
// 5.
SInt32 BookletWatermarkItemForListIndex(CFIndex index) { return static_cast<SInt32>(index) + 2; }

CFIndex BookletWatermarkSelectedListIndex(const _BookletWatermarkContext* c) {
  if (!c || c->watermarkItem == kBWNoWatermarkItem || !listOfWatermarks) return -1;
  // The reverse of BookletWatermarkItemForListIndex, item 5 giving index 3. It holds only without
  // a menu; otherwise the item's ref decides.
  CFIndex index = c->watermarkItem - 2;
  if (MenuRef menu = menuOf(c->watermarkPopup)) {
    URefCon ref = 0;
    MenuCommand command = 0;
    const auto item = static_cast<MenuItemIndex>(c->watermarkItem);
    GetMenuItemCommandID(menu, item, &command);
    // An item with another command, such as "New..." or a separator, stands for no watermark.
    if (command != kWatermarkCommandChoose || GetMenuItemRefCon(menu, item, &ref) != noErr) return -1;
    index = static_cast<CFIndex>(ref);
  }
  // The range is checked last because the list may have become shorter since the item was given
  // its ref.
  return index >= 0 && index < CFArrayGetCount(listOfWatermarks) ? index : -1;
}

Boolean LoadSelectedWatermark(const _BookletWatermarkContext* c, _WatermarkData* record) {
  *record = _WatermarkData{};
  const CFIndex index = BookletWatermarkSelectedListIndex(c);
  if (index < 0) return false;
  auto name = static_cast<CFStringRef>(CFArrayGetValueAtIndex(listOfWatermarks, index));
  const Boolean found = loadWatermarkData(kWatermarkLibraryFileName, name, record);
  // Set after the load, so the record has this panel's page size whatever the loader put there,
  // even when the watermark was not found.
  record->pageWidth = c->pageWidth;
  record->pageHeight = c->pageHeight;
  return found;
}

OSStatus BookletWatermarkPrologue(PMPDEContext* context, OSType* creator, CFStringRef* kind, CFStringRef* title,
                                  UInt32* maxH, UInt32* maxV) {
  // The braces zero the fields that have no initialiser of their own, so Terminate can tell by
  // NULL what was never made. nothrow turns a failed allocation into an error code, as the host
  // cannot take an exception.
  auto* c = new (std::nothrow) _BookletWatermarkContext{};
  if (!c) return kPanelError;
  c->bookletLayout = kBWBookletOff;
  c->drawOutlines = kBWNoPageBorders;
  c->newPaperSize = kSettingMapUnsetValue;
  c->gutter = kBWDefaultGutter;
  c->watermarkItem = kBWNoWatermarkItem;
  c->watermarkLayer = kBWLayerBlend;
  c->watermarkPages = kBWAllPages;
  // This may be NULL when memory is short; readForms then makes a record and writeForms writes
  // nothing.
  c->backgroundForms = new (std::nothrow) BackgroundFormsOptions();
  c->bundle = CFBundleGetBundleWithIdentifier(CFSTR(kOrvelPDEBundleIdentifier));
  c->title = CopyPanelTitle(c->bundle, kBookletWatermarkTitleKey);
  ReportPanelPrologue(reinterpret_cast<PMPDEContext>(c), kShellSignature, c->title, context, creator, kind, title, maxH,
                      maxV);
  return noErr;
}

OSStatus BookletWatermarkInitialize(PMPDEContext context, PMPDEFlags*, PMPDERef, ControlRef pane,
                                    PMPrintSession session) {
  _BookletWatermarkContext* c = asPanel(context);
  if (!c || !session) return kPanelError;
  c->pane = pane;
  c->session = session;
  // The list must be there before the Sync at the end, which looks the ticket's watermark name up
  // in it.
  LoadBookletWatermarkList(c->bundle);
  PMTicketRef printerInfo = NULL, format = NULL;
  OSStatus status = GetTicketFromSession(session, kPDE_PMPrinterInfoRef, &printerInfo);
  if (status == noErr) status = GetTicketFromSession(session, kPDE_PMPageFormatRef, &format);
  if (status != noErr) return status;
  PMTicketRef paper = NULL;
  PMRect rect{0, 0, 0, 0};
  // Each step runs only if the one before it succeeded. Without a paper rectangle the page size is
  // left alone and the panel still initialises.
  if (format && PMTicketGetTicket(format, kPMPaperInfoTicket, 0, &paper) == noErr && paper &&
      PMTicketGetPMRect(paper, kPMTopLevel, kPMTopLevel, kPMUnadjustedPaperRectKey, &rect) == noErr) {
    // Portrait stands if the ticket has no orientation.
    SInt32 orientation = kPMPortrait;
    PMTicketGetSInt32(format, kPMTopLevel, kPMTopLevel, kPMOrientationKey, &orientation);
    // The unadjusted rectangle need not start at 0, so the size is a difference: left -18 and
    // right 594 give 612, top -18 and bottom 774 give 792.
    WatermarkPageSize(rect.right - rect.left, rect.bottom - rect.top, orientation, &c->pageWidth, &c->pageHeight);
  }
  return BookletWatermarkSync(context, session, 1);
}

OSStatus BookletWatermarkSync(PMPDEContext context, PMPrintSession session, Boolean direction) {
  _BookletWatermarkContext* c = asPanel(context);
  if (!c || !session) return kSyncError;
  PMTicketRef ticket = NULL;
  const OSStatus status = GetTicketFromSession(session, kPDE_PMPrintSettingsRef, &ticket);
  if (status != noErr) return status;
  return BookletWatermarkSyncTicket(c, ticket, direction);
}

// Works on a ticket directly, without a session. Direction 1 reads the ticket into the panel, 0
// writes the panel into the ticket; another value does nothing and answers noErr.
OSStatus BookletWatermarkSyncTicket(_BookletWatermarkContext* c, PMTicketRef ticket, Boolean direction) {
  if (!c || !ticket) return kSyncError;
  if (direction == 1) readTicket(c, ticket);
  if (direction == 0) return writeTicket(c, ticket);
  return noErr;
}

// The panel offers no summary: both results are set to NULL, even when the context is missing, so
// the caller never sees an unset pointer.
OSStatus BookletWatermarkGetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values) {
  if (titles) *titles = NULL;
  if (values) *values = NULL;
  return asPanel(context) ? noErr : kPanelError;
}

OSStatus BookletWatermarkClose(PMPDEContext context) { return asPanel(context) ? noErr : kPanelError; }

// Frees what Prologue and later calls gave the context. listOfWatermarks is not the panel's and
// stays for the next one, whose Initialize replaces it.
OSStatus BookletWatermarkTerminate(PMPDEContext context, OSStatus) {
  _BookletWatermarkContext* c = asPanel(context);
  if (!c) return kPanelError;
  delete c->backgroundForms;  // saves a changed history
  c->backgroundForms = NULL;
  for (CFStringRef* field : {&c->title, &c->subsetFontName, &c->embeddedWatermark})
    CFReleaseAndNULL(reinterpret_cast<CFTypeRef*>(field));
  // The handlers are removed before their UPPs are disposed of, because an installed handler is
  // called through its UPP.
  for (EventHandlerRef& handler : c->handlerRefs)
    if (handler) RemoveEventHandler(handler);
  for (EventHandlerUPP* upp : {&c->commandHandler, &c->drawHandler}) {
    if (*upp) DisposeEventHandlerUPP(*upp);
    *upp = NULL;
  }
  DisposeWatermarkPreview(&c->preview);
  // Last, since everything above is reached through c; the host's context is invalid from here on.
  delete c;
  return noErr;
}
