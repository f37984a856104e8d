// The special pages, their dictionary forms and the owning lists.
#include "stock/JobPages.h"

#include "services/TicketAccess.h"

namespace {

// Reads special pages from ticket dictionaries, writes them back, and keeps them in owning lists
// ordered by start page. A derived constructor lets SpecialPage read the shared keys first, and a
// derived asTicket adds its own keys to the dictionary that the base version made. The lists hold
// raw pointers in a CFArray without callbacks, so the array neither retains nor frees a page;
// insertAt hands a page over and removeAt deletes it. Pages enter through add, which stores clones
// at the place the list's rule gives, so callers keep the pages they pass in.
#define kStartPageKey CFSTR("StartPage")
#define kStockKey CFSTR("Stock")
#define kSidesImagedKey CFSTR("SidesImaged")
#define kQuantityKey CFSTR("Quantity")
#define kEndPageKey CFSTR("EndPage")
#define kHalftoneScreenKey CFSTR("HalftoneScreen")
#define kLightenDarkenKey CFSTR("LightenDarken")

// A Stock entry that is not a dictionary counts as missing, so the cast below cannot mistake
// another CF type for one.
CFDictionaryRef stockDictionary(CFDictionaryRef dict) {
  CFTypeRef value = dict ? CFDictionaryGetValue(dict, kStockKey) : NULL;
  return value && CFGetTypeID(value) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(value) : NULL;
}

// Lets each field name its own default: a cover without SidesImaged gets 1, an exception without
// EndPage gets its start page.
SInt32 numberOr(CFDictionaryRef dict, CFStringRef key, SInt32 missing) {
  SInt32 value = 0;
  return GetCFIndexFromCFDictionary(dict, key, &value) ? value : missing;
}

// An unset value leaves its key out, and reading the dictionary back then yields the unset value
// again, because the constructor keeps the field's default for a missing key.
void writeIfSet(CFMutableDictionaryRef dict, CFStringRef key, SInt32 value) {
  if (value != kSettingMapUnsetValue) WriteTicketValue(dict, key, value);
}

}  // namespace

// ---- SpecialPage -------------------------------------------------------------

SpecialPage::SpecialPage() = default;
// The derived classes' defaulted copy constructors come through here, and so does clone. A field
// added to SpecialPage must be added to this list too, or clones would lose it.
SpecialPage::SpecialPage(const SpecialPage& other) : startPage_(other.startPage_), stock_(other.stock_) {}
SpecialPage::SpecialPage(CFDictionaryRef dict)
    : startPage_(numberOr(dict, kStartPageKey, 0)), stock_(stockDictionary(dict)) {}
SpecialPage::~SpecialPage() = default;

CFMutableDictionaryRef SpecialPage::asTicket() const {
  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                          &kCFTypeDictionaryValueCallBacks);
  if (!dict) return NULL;
  WriteTicketValue(dict, kStartPageKey, startPage_);
  // The dictionary retains the stock when it is set, so the release gives up only this method's
  // reference. When no stock dictionary can be made, the page is still written, without the key.
  if (CFMutableDictionaryRef stock = stock_.asTicket()) {
    CFDictionarySetValue(dict, kStockKey, stock);
    CFRelease(stock);
  }
  return dict;
}

// ---- Cover, Insert, ExceptionPage ------------------------------------------------

Cover::Cover(CFDictionaryRef dict) : SpecialPage(dict), sidesImaged_(numberOr(dict, kSidesImagedKey, 1)) {}

CFMutableDictionaryRef Cover::asTicket() const {
  // The qualified call runs the base version; an unqualified one would dispatch back to this
  // method without end.
  CFMutableDictionaryRef dict = SpecialPage::asTicket();
  if (dict) WriteTicketValue(dict, kSidesImagedKey, sidesImaged_);
  return dict;
}

bool Cover::operator==(const Cover& other) const {
  return sidesImaged_ == other.sidesImaged_ && stock() == other.stock();
}

Insert::Insert(CFDictionaryRef dict) : SpecialPage(dict), quantity_(numberOr(dict, kQuantityKey, 1)) {}

CFMutableDictionaryRef Insert::asTicket() const {
  CFMutableDictionaryRef dict = SpecialPage::asTicket();
  if (dict) WriteTicketValue(dict, kQuantityKey, quantity_);
  return dict;
}

ExceptionPage::ExceptionPage() { ImageShiftInitialize(NULL, NULL, &imageShift_); }

ExceptionPage::ExceptionPage(CFDictionaryRef dict) : SpecialPage(dict) {
  // The options are initialised before the ticket is read, so an exception without an image shift
  // entry still has defined ones.
  ImageShiftInitialize(NULL, NULL, &imageShift_);
  CFTypeRef shift = dict ? CFDictionaryGetValue(dict, kImageShiftPageKey) : NULL;
  if (shift && CFGetTypeID(shift) == CFDictionaryGetTypeID())
    ImageShiftSetOptionsFromTicket(&imageShift_, static_cast<CFDictionaryRef>(shift));
  // Without an end page, or with one before the start, the range is its
  // start page alone.
  endPage_ = numberOr(dict, kEndPageKey, startPage());
  // With StartPage 5 and EndPage 3, endPage_ becomes 5. addOne relies on entries whose end is not
  // before their start.
  if (endPage_ < startPage()) endPage_ = startPage();
  // The same key as a cover's sides imaged is read here into plex_. Passing the field as its own
  // fallback keeps its unset value when the key is missing.
  plex_ = numberOr(dict, kSidesImagedKey, plex_);
  halftoneScreen_ = numberOr(dict, kHalftoneScreenKey, halftoneScreen_);
  lightenDarken_ = numberOr(dict, kLightenDarkenKey, lightenDarken_);
}

CFMutableDictionaryRef ExceptionPage::asTicket() const {
  CFMutableDictionaryRef dict = SpecialPage::asTicket();
  if (!dict) return NULL;
  WriteTicketValue(dict, kEndPageKey, endPage_);
  if (CFMutableDictionaryRef shift = ImageShiftCreateTicketFromOptions(&imageShift_, 4)) {
    CFDictionarySetValue(dict, kImageShiftPageKey, shift);
    CFRelease(shift);
  }
  writeIfSet(dict, kSidesImagedKey, plex_);
  writeIfSet(dict, kHalftoneScreenKey, halftoneScreen_);
  writeIfSet(dict, kLightenDarkenKey, lightenDarken_);
  return dict;
}

// ---- SpecialPageList -------------------------------------------------------------

SpecialPageList::SpecialPageList() : pages_(CFArrayCreateMutable(kCFAllocatorDefault, 0, NULL)) {}

// The derived part is already gone here, so clear reaches the base pageAtIndex. That is enough,
// since pages are deleted through SpecialPage's virtual destructor.
SpecialPageList::~SpecialPageList() {
  clear();
  if (pages_) CFRelease(pages_);
}

// The range is checked first because CFArrayGetValueAtIndex has no defined result outside it.
// Callers such as neighbourForMove rely on NULL for index -1 or count.
SpecialPage* SpecialPageList::pageAtIndex(long index) const {
  if (!pages_ || index < 0 || index >= count()) return NULL;
  return static_cast<SpecialPage*>(const_cast<void*>(CFArrayGetValueAtIndex(pages_, index)));
}

// Compares addresses and never reads through page, so two pages with equal contents remain
// distinct.
long SpecialPageList::indexOfPage(const SpecialPage* page) const {
  for (long i = 0; i < count(); ++i)
    if (pageAtIndex(i) == page) return i;
  return -1;
}

long SpecialPageList::count() const { return pages_ ? CFArrayGetCount(pages_) : 0; }

void SpecialPageList::remove(const SpecialPage* page) {
  long index = indexOfPage(page);
  if (index >= 0) removeAt(index);
}

// Removes from the end, so no remaining page has to shift down.
void SpecialPageList::clear() {
  while (count() > 0) removeAt(count() - 1);
}

OSStatus SpecialPageList::update(const SpecialPage& page, CFArrayRef newPages) {
  long index = indexOfPage(&page);
  if (index < 0) return noErr;
  SpecialPage* old = pageAtIndex(index);
  // The old page leaves the list before add runs; otherwise an exception list could trim or delete
  // it while making room for the new range.
  CFArrayRemoveValueAtIndex(pages_, index);
  add(newPages);
  // Deleted only after add, so newPages may still refer to the old page while it is cloned. The
  // caller's page reference is dead from here on.
  delete old;
  return noErr;
}

CFMutableArrayRef SpecialPageList::asTicket() const {
  if (count() == 0) return NULL;
  CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  if (!array) return NULL;
  for (long i = 0; i < count(); ++i) {
    if (CFMutableDictionaryRef dict = pageAtIndex(i)->asTicket()) {
      // The array retains the dictionary, so the release below leaves it as the sole owner.
      CFArrayAppendValue(array, dict);
      CFRelease(dict);
    }
  }
  return array;
}

// Copies the pointers, not the pages; the result is usable only as long as this list keeps its
// pages.
CFArrayRef SpecialPageList::copyPages() const {
  return pages_ ? CFArrayCreateCopy(kCFAllocatorDefault, pages_) : CFArrayCreate(kCFAllocatorDefault, NULL, 0, NULL);
}

void SpecialPageList::insertAt(long index, SpecialPage* page) {
  if (!pages_) {
    // The list has taken the page even when it has no array to store it in, so it must free it
    // here.
    delete page;
    return;
  }
  CFArrayInsertValueAtIndex(pages_, index, page);
}

// Does not check its indices: promote and demote pass only positions that neighbourForMove has
// confirmed.
void SpecialPageList::exchange(long a, long b) { CFArrayExchangeValuesAtIndices(pages_, a, b); }

void SpecialPageList::removeAt(long index) {
  // The pointer is fetched before the removal, after which the array no longer gives access to the
  // page.
  SpecialPage* page = pageAtIndex(index);
  CFArrayRemoveValueAtIndex(pages_, index);
  delete page;
}

// ---- InsertList --------------------------------------------------------------------

InsertList::InsertList(const InsertList& other) : SpecialPageList() {
  // add clones the pages in list order and puts equal start pages behind one another, so the copy
  // keeps the order that promote and demote gave.
  CFArrayRef pages = other.copyPages();
  add(pages);
  CFRelease(pages);
}

Insert* InsertList::pageAtIndex(long index) const {
  return dynamic_cast<Insert*>(SpecialPageList::pageAtIndex(index));
}

OSStatus InsertList::add(CFArrayRef pages) {
  if (!pages) return noErr;
  for (CFIndex p = 0; p < CFArrayGetCount(pages); ++p) {
    // The array holds void pointers that were stored as SpecialPage*, so they must go back to that
    // type before the dynamic_cast. Pages of another kind are skipped.
    auto* page = dynamic_cast<const Insert*>(static_cast<const SpecialPage*>(CFArrayGetValueAtIndex(pages, p)));
    if (!page) continue;
    long at = count();
    for (long i = 0; i < count(); ++i) {
      // The strict comparison places a new insert after the older ones for its page. With start
      // pages 2, 5, 5, 9, a new 5 stops at the 9 and takes index 3; when no later page is found,
      // it goes to the end.
      if (SpecialPageList::pageAtIndex(i)->startPage() > page->startPage()) {
        at = i;
        break;
      }
    }
    insertAt(at, page->clone());
  }
  return noErr;
}

long InsertList::neighbourForMove(const Insert* insert, long step) const {
  // step is -1 or 1. Past either end of the list pageAtIndex returns NULL, so the first insert
  // cannot go up nor the last one down.
  long index = indexOfPage(insert);
  if (index < 0) return -1;
  const SpecialPage* neighbour = SpecialPageList::pageAtIndex(index + step);
  // Inserts are ordered by page: only inserts for the same page may trade
  // places, or the next reading of the list would sort the move away.
  if (!neighbour || neighbour->startPage() != insert->startPage()) return -1;
  return index + step;
}

bool InsertList::canPromote(const Insert* insert) const { return neighbourForMove(insert, -1) >= 0; }
bool InsertList::canDemote(const Insert* insert) const { return neighbourForMove(insert, 1) >= 0; }

void InsertList::promote(Insert* insert) {
  long to = neighbourForMove(insert, -1);
  if (to < 0) return;
  // to is the neighbour's index, so the insert itself stands at to + 1.
  exchange(to, to + 1);
}

void InsertList::demote(Insert* insert) {
  long from = neighbourForMove(insert, 1);
  if (from < 0) return;
  // from is the index of the neighbour after, so the insert itself stands at from - 1.
  exchange(from - 1, from);
}

// ---- ExceptionPageList ----------------------------------------------------------------

ExceptionPageList::ExceptionPageList(const ExceptionPageList& other) : SpecialPageList() {
  CFArrayRef pages = other.copyPages();
  add(pages);
  CFRelease(pages);
}

ExceptionPage* ExceptionPageList::pageAtIndex(long index) const {
  return dynamic_cast<ExceptionPage*>(SpecialPageList::pageAtIndex(index));
}

OSStatus ExceptionPageList::add(CFArrayRef pages) {
  if (!pages) return noErr;
  for (CFIndex p = 0; p < CFArrayGetCount(pages); ++p) {
    auto* page =
        dynamic_cast<const ExceptionPage*>(static_cast<const SpecialPage*>(CFArrayGetValueAtIndex(pages, p)));
    if (page) addOne(*page);
  }
  return noErr;
}

// The new range wins over older ones. Each pass of the loop returns, removes the entry at i or
// moves past it, so the walk ends.
void ExceptionPageList::addOne(const ExceptionPage& page) {
  const SInt32 ns = page.startPage();
  // A range ending before it starts is its start page alone; every entry of
  // the list then starts no later than it ends, which the walk below needs
  // to end.
  const SInt32 ne = page.endPage() < ns ? ns : page.endPage();
  // A clone is made only where it is inserted at once, so no path leaks one. It carries the
  // corrected end page rather than the one in page.
  auto newClone = [&]() {
    ExceptionPage* clone = page.clone();
    clone->setEndPage(ne);
    return clone;
  };
  long i = 0;
  for (;;) {
    // 1. Skip the entries that end before the new range starts.
    while (i < count() && pageAtIndex(i)->endPage() < ns) ++i;
    if (i >= count()) {
      insertAt(count(), newClone());
      return;
    }
    // 2. The entry at i overlaps the new range or lies after it.
    ExceptionPage* e = pageAtIndex(i);
    const SInt32 es = e->startPage(), ee = e->endPage();
    if (ns < es) {
      // The new range fits wholly before the entry: 3-5 goes in front of 8-9, which stays as it
      // is.
      if (ne < es) {
        insertAt(i, newClone());
        return;
      }
      // Only the entry's head is taken: adding 3-6 to 5-10 leaves 7-10 with the new range before
      // it.
      if (ne < ee) {
        e->setStartPage(ne + 1);  // the new range now lies before it
        insertAt(i, newClone());
        return;
      }
      // Adding 3-9 over 5-6 deletes the entry. i stays, because it now names the following entry,
      // which may overlap too.
      removeAt(i);  // covered
    } else if (ns == es) {
      // Both start together: adding 5-6 to 5-10 leaves 7-10 after it. When the new range reaches
      // the entry's end or beyond, the entry is removed instead.
      if (ne < ee) {
        e->setStartPage(ne + 1);
        insertAt(i, newClone());
        return;
      }
      removeAt(i);
    } else {
      if (ne < ee) {
        // The new range lies inside the entry. Adding 4-6 to 1-10 clones a tail 7-10 and cuts the
        // entry to 1-3; the next pass finds the tail and inserts 4-6 before it. The clone also
        // keeps the entry's stock and settings for the tail.
        ExceptionPage* tail = e->clone();
        tail->setStartPage(ne + 1);
        insertAt(i + 1, tail);
      }
      // The entry keeps the pages before the new range. i moves on, since it now ends before ns.
      e->setEndPage(ns - 1);
      ++i;
    }
  }
}
