// The Special Pages panel's list: the order of its rows, the texts of its
// cells and the attribute text of each page.
#include <cups/ppd.h>

#include <vector>

#include "services/LocalizedText.h"
#include "services/PPDAccess.h"
#include "stock/DialogSupport.h"
#include "stock/JobPageMaps.h"
#include "stock/JobPageStockMenu.h"
#include "stock/JobPagesPanel.h"
#include "stock/StockMaps.h"
#include "stock/StockSummary.h"

namespace {

// The localized text of a row's key (caller releases); NULL for a value
// the table lacks.
CFStringRef copyRowText(CFBundleRef bundle, const _SettingMap* map, SInt32 value) {
  CFStringRef key = LocalizedKeyForTicketValue(map, value);
  return key ? CopySettingMapText(bundle, key) : NULL;
}

CFStringRef copyText(CFBundleRef bundle, CFStringRef key) { return CopySettingMapText(bundle, key); }

bool isSet(SInt32 value) { return value != kSettingMapUnsetValue; }
bool hasText(CFStringRef s) { return s && CFStringGetLength(s) > 0; }

// The parts of an attribute text, joined by "; ".
class Parts {
 public:
  // Releases what add took over. Copying a Parts would release the strings twice, so it is passed
  // by reference.
  ~Parts() {
    for (CFStringRef s : parts_) CFRelease(s);
  }
  // Takes over the caller's reference and ignores NULL, so the result of a copy function can be
  // passed straight in and a missing text simply adds no part.
  void add(CFStringRef owned) {
    if (owned) parts_.push_back(owned);
  }
  CFStringRef copyJoined() const {
    CFMutableStringRef text = CFStringCreateMutable(kCFAllocatorDefault, 0);
    for (size_t i = 0; i < parts_.size(); ++i) {
      // The separator goes before the second and later parts: "A" and "B" give "A; B". Without
      // parts the result is an empty string, not NULL.
      if (i) CFStringAppend(text, CFSTR("; "));
      CFStringAppend(text, parts_[i]);
    }
    return text;
  }

 private:
  std::vector<CFStringRef> parts_;
};

// "%@ %@" of a localized label and a text (caller releases).
CFStringRef labelled(CFBundleRef bundle, CFStringRef labelKey, CFStringRef text) {
  // A NULL text gives NULL rather than a label with nothing after it. The text itself stays the
  // caller's to release.
  if (!text) return NULL;
  CFStringRef label = copyText(bundle, labelKey);
  CFStringRef joined = CFStringCreateWithFormat(kCFAllocatorDefault, NULL, CFSTR("%@ %@"), label, text);
  CFRelease(label);
  return joined;
}

// A name "Tab" with modulus 5 gives "Tab (5)". The name is only read, so a caller that owns it
// must still release it.
CFStringRef withModulus(CFStringRef name, SInt32 modulus) {
  return name ? CFStringCreateWithFormat(kCFAllocatorDefault, NULL, CFSTR("%@ (%d)"), name, int(modulus)) : NULL;
}

// The type part of a stock's attributes (caller releases), or NULL.
CFStringRef copyTypeText(CFBundleRef bundle, const Stock& stock) {
  const SInt32 type = stock.type();
  switch (type) {
    case 6:
      // The custom type name is borrowed from the stock; withModulus builds a new string, so
      // nothing needs releasing here.
      return withModulus(stock.customType(), stock.modulus());
    case 4: {
      CFStringRef name = copyText(bundle, CFSTR("StockTypePrecutTab"));
      CFStringRef text = withModulus(name, stock.modulus());
      CFRelease(name);
      return text;
    }
    case 7:
      // Retained because the caller releases the result while the stock keeps its own reference.
      return stock.customType() ? static_cast<CFStringRef>(CFRetain(stock.customType())) : NULL;
    case 24:
    case 33:
      // With a modulus above 0 the name comes from the current PPD's MediaType choice and the
      // modulus is appended. Otherwise the case falls through to the plain table text.
      if (stock.modulus() > 0) {
        CFStringRef choice = PPDChoiceForTicketValue(CFSTR("MediaType"), type);
        CFStringRef name = PPDCopyChoiceText(PPDGetCurrent(), CFSTR("MediaType"), choice);
        CFStringRef text = withModulus(name, stock.modulus());
        // The PPD may yield no name; CFRelease must not get NULL, while withModulus passes it on
        // as NULL.
        if (name) CFRelease(name);
        return text;
      }
      [[fallthrough]];
    default:
      return copyRowText(bundle, CompleteStockTypeMap, type);
  }
}

// Adds the parts in a fixed order and leaves out attributes that are unset. Texts borrowed from
// the stock are retained or formatted into new strings, because Parts releases whatever it is
// given.
void addStockAttributes(CFBundleRef bundle, const Stock& stock, Parts& parts) {
  if (isSet(stock.size())) {
    CFStringRef key = LocalizedKeyForPaperSizeTicketValue(CompleteStockSizeMap, stock.size());
    // A size without a row in the table adds nothing.
    if (key) parts.add(copyText(bundle, key));
  }
  if (isSet(stock.color())) {
    // Colour 10 shows the stock's own colour text instead of a table row, and nothing when that
    // text is empty.
    if (stock.color() == 10)
      parts.add(hasText(stock.customColor()) ? static_cast<CFStringRef>(CFRetain(stock.customColor())) : NULL);
    else
      parts.add(copyRowText(bundle, CompleteStockColorMap, stock.color()));
  }
  if (isSet(stock.type())) parts.add(copyTypeText(bundle, stock));
  if (isSet(stock.punched())) {
    CFStringRef punched = copyRowText(bundle, StockPunchedMap, stock.punched());
    // For a value the table lacks, punched is NULL and labelled returns NULL, so the label does
    // not appear alone.
    parts.add(labelled(bundle, CFSTR("Hole Punched Label"), punched));
    if (punched) CFRelease(punched);
  }
  if (isSet(stock.weight())) {
    // A weight with its own table row shows that row's text; another one, say 93 without a row,
    // shows the label followed by "93 gsm".
    if (CFStringRef key = WeightKeyForValue(stock.weight())) {
      parts.add(copyText(bundle, key));
    } else {
      CFStringRef label = copyText(bundle, CFSTR("Weight Label"));
      parts.add(CFStringCreateWithFormat(kCFAllocatorDefault, NULL, CFSTR("%@ %d gsm"), label, int(stock.weight())));
      CFRelease(label);
    }
  }
  if (isSet(stock.sidesCoated())) {
    // The value 1 stands alone as "Uncoated"; the coating type is read only for other values.
    if (stock.sidesCoated() == 1) {
      parts.add(copyText(bundle, CFSTR("Uncoated")));
    } else {
      CFStringRef label = copyText(bundle, CFSTR("Coating Label"));
      CFStringRef coating = copyRowText(bundle, CoatingTypeMap, stock.coatingType());
      CFStringRef sides = copyRowText(bundle, SidesCoatedMap, stock.sidesCoated());
      // Both texts go into one format, so a missing one is replaced by a placeholder instead of
      // passing NULL for "%@".
      parts.add(CFStringCreateWithFormat(kCFAllocatorDefault, NULL, CFSTR("%@ %@ - %@"), label,
                                         coating ? coating : kLocalizedStringNotFound,
                                         sides ? sides : kLocalizedStringNotFound));
      CFRelease(label);
      if (coating) CFRelease(coating);
      if (sides) CFRelease(sides);
    }
  }
  if (isSet(stock.grain())) parts.add(copyRowText(bundle, GrainMap, stock.grain()));
  if (isSet(stock.finish())) parts.add(copyRowText(bundle, FinishMap, stock.finish()));
  if (hasText(stock.description())) parts.add(labelled(bundle, CFSTR("Description Label"), stock.description()));
}

CFStringRef formatPage(SInt32 page) { return CFStringCreateWithFormat(kCFAllocatorDefault, NULL, CFSTR("%d"), int(page)); }

}  // namespace

// The caller may release the result in either case: a CFSTR constant is not affected by CFRelease,
// and the formatted text is newly made.
CFStringRef CreateImageShiftAttributesDescription(CFBundleRef bundle, const _IS_Options* options) {
  if (!options || options->option == kSettingMapUnsetValue) return CFSTR("");
  CFStringRef key = LocalizedKeyForTicketValue(ImageShiftOptions2SidedMap, options->option);
  if (!key) return CFSTR("");
  CFStringRef label = copyText(bundle, CFSTR("ImageShift"));
  CFStringRef colon = copyText(bundle, CFSTR(":"));
  CFStringRef name = copyText(bundle, key);
  CFStringRef text = CFStringCreateWithFormat(kCFAllocatorDefault, NULL, CFSTR("%@%@%@"), label, colon, name);
  CFRelease(label);
  CFRelease(colon);
  CFRelease(name);
  return text;
}

CFStringRef CopySpecialPageSummary(const SpecialPage* page, CFBundleRef bundle) {
  if (!page) return CFSTR("");
  Parts parts;
  const Stock& stock = page->stock();
  if (hasText(stock.customName())) parts.add(labelled(bundle, CFSTR("Paper Name Label"), stock.customName()));
  // The three classes are siblings, so at most one of these casts succeeds, and it selects the
  // part that belongs to the page's kind.
  const auto* cover = dynamic_cast<const Cover*>(page);
  const auto* insert = dynamic_cast<const Insert*>(page);
  const auto* exception = dynamic_cast<const ExceptionPage*>(page);
  if (cover) {
    parts.add(copyRowText(bundle, CoverSidesImagedMap, cover->sidesImaged()));
  } else if (insert) {
    CFStringRef label = copyText(bundle, CFSTR("InsertSummaryQuantity"));
    // A quantity of 3 shows as the label followed by "[3]".
    parts.add(CFStringCreateWithFormat(kCFAllocatorDefault, NULL, CFSTR("%@ [%d]"), label, int(insert->quantity())));
    CFRelease(label);
  } else if (exception && isSet(exception->plex())) {
    parts.add(copyRowText(bundle, PlexMap, exception->plex()));
  }
  // A stock with a source set is not described by its attributes. The text ends here, with neither
  // those nor an exception's image shift.
  if (isSet(stock.source())) {
    if (stock.source() == kStockSourcePostPrintInserter) parts.add(CopyPostPrintInserterLabel(bundle));
    return parts.copyJoined();
  }
  addStockAttributes(bundle, stock, parts);
  if (exception) {
    CFStringRef shift = CreateImageShiftAttributesDescription(bundle, exception->imageShift());
    // An empty part would leave a trailing "; ", so an empty text is released instead of added.
    if (CFStringGetLength(shift) > 0)
      parts.add(shift);
    else
      CFRelease(shift);
  }
  return parts.copyJoined();
}

CFArrayRef CopySpecialPagesRows(Cover* front, InsertList* inserts, ExceptionPageList* exceptions, Cover* back) {
  // Made without callbacks: the rows are borrowed pointers, valid only while the covers and lists
  // keep their pages.
  CFMutableArrayRef rows = CFArrayCreateMutable(kCFAllocatorDefault, 0, NULL);
  if (!rows) return NULL;
  if (front) CFArrayAppendValue(rows, front);
  const long insertCount = inserts ? inserts->count() : 0;
  const long exceptionCount = exceptions ? exceptions->count() : 0;
  long i = 0, e = 0;
  // Merges two lists that are each already ordered by start page. Exceptions starting at 3 and 7
  // with inserts after 3 and 5 give exception 3, insert 3, insert 5, exception 7.
  while (i < insertCount && e < exceptionCount) {
    ExceptionPage* exception = exceptions->pageAtIndex(e);
    Insert* insert = inserts->pageAtIndex(i);
    // On equal pages the exception comes first, because the insert lies after that page.
    if (exception->startPage() <= insert->startPage()) {
      CFArrayAppendValue(rows, exception);
      ++e;
    } else {
      CFArrayAppendValue(rows, insert);
      ++i;
    }
  }
  // One list has run out by now, so at most one of these two loops adds rows, and they are already
  // in order.
  for (; e < exceptionCount; ++e) CFArrayAppendValue(rows, exceptions->pageAtIndex(e));
  for (; i < insertCount; ++i) CFArrayAppendValue(rows, inserts->pageAtIndex(i));
  if (back) CFArrayAppendValue(rows, back);
  return rows;
}

void UpdateSpecialPagesSummary(ControlRef listView, Cover* front, InsertList* inserts, ExceptionPageList* exceptions,
                               Cover* back) {
  if (listView) {
    // Read before the rows are removed, since the selection goes with them.
    const std::vector<DataBrowserItemID> selected = SelectedListItems(listView);
    // No parent item, a count of 0 and a NULL array together remove every row.
    RemoveDataBrowserItems(listView, kDataBrowserNoItem, 0, NULL, kDataBrowserItemNoProperty);
    CFArrayRef rows = CopySpecialPagesRows(front, inserts, exceptions, back);
    const CFIndex count = rows ? CFArrayGetCount(rows) : 0;
    if (count > 0) {
      std::vector<DataBrowserItemID> items(static_cast<size_t>(count));
      // The page's address becomes the row's id; the item data callback and selectedPages cast it
      // back.
      for (CFIndex r = 0; r < count; ++r)
        items[size_t(r)] = reinterpret_cast<DataBrowserItemID>(CFArrayGetValueAtIndex(rows, r));
      AddDataBrowserItems(listView, kDataBrowserNoItem, UInt32(count), items.data(), kDataBrowserItemNoProperty);
      // Keeps only the ids that are rows again, so a deleted page is not reselected. Ids are
      // compared as numbers and not followed. Pages brought back by an undo are clones at other
      // addresses, so the selection does not carry over to them.
      std::vector<DataBrowserItemID> still;
      for (DataBrowserItemID id : selected)
        for (DataBrowserItemID item : items)
          if (item == id) still.push_back(id);
      if (!still.empty())
        SetDataBrowserSelectedItems(listView, UInt32(still.size()), still.data(), kDataBrowserItemsAssign);
    }
    // Frees only the array; the pages stay with their owners.
    if (rows) CFRelease(rows);
  }
  // Runs after the refill because the button states depend on the new row count and selection.
  UpdateSpecialPagesCommandButtons();
}

CFStringRef CopySpecialPagesCellText(const _SpecialPagesContext* context, const SpecialPage* page,
                                     DataBrowserPropertyID column) {
  CFBundleRef bundle = context ? context->bundle : NULL;
  // A Cover does not record its side, so the front one is recognised by its address in the
  // context; another cover is labelled as the back.
  const bool isFront = context && page == context->frontCover;
  const auto* cover = dynamic_cast<const Cover*>(page);
  const auto* insert = dynamic_cast<const Insert*>(page);
  const auto* exception = dynamic_cast<const ExceptionPage*>(page);
  switch (column) {
    case kPageColumn:
      if (cover) return copyText(bundle, isFront ? CFSTR("SpecialPageSummaryFront") : CFSTR("SpecialPageSummaryBack"));
      // An insert's start page is the page it follows, so 0 means before page 1 and gets its own
      // text instead of a number.
      if (insert)
        return insert->startPage() == 0 ? copyText(bundle, CFSTR("SpecialPageSummaryBefore1"))
                                        : formatPage(insert->startPage());
      if (exception) {
        // A range of 4 to 4 shows as "4", one of 4 to 9 as "4-9".
        if (exception->startPage() == exception->endPage()) return formatPage(exception->startPage());
        return CFStringCreateWithFormat(kCFAllocatorDefault, NULL, CFSTR("%d-%d"), int(exception->startPage()),
                                        int(exception->endPage()));
      }
      return NULL;
    case kTypeColumn:
      if (cover) return copyText(bundle, CFSTR("SpecialPageSummaryCover"));
      if (insert) return copyText(bundle, CFSTR("SpecialPageSummaryInsert"));
      if (exception) return copyText(bundle, CFSTR("SpecialPageSummaryException"));
      return NULL;
    case kAttributesColumn:
      return CopySpecialPageSummary(page, bundle);
    default:
      return NULL;
  }
}

OSStatus SpecialPagesListItemDataCallback(ControlRef, DataBrowserItemID item, DataBrowserPropertyID property,
                                          DataBrowserItemDataRef itemData, Boolean setValue) {
  // The cells are read-only, so a request to store a value is refused.
  if (setValue) return errDataBrowserPropertyNotSupported;
  // The data browser also asks for properties of its own; this answer leaves those to its
  // defaults.
  if (property != kPageColumn && property != kTypeColumn && property != kAttributesColumn)
    return errDataBrowserPropertyNotSupported;
  CFStringRef text =
      CopySpecialPagesCellText(_specialPagesContext, reinterpret_cast<const SpecialPage*>(item), property);
  // SetDataBrowserItemDataText and the release below need a real string, so a cell without text is
  // reported as unsupported.
  if (!text) return errDataBrowserPropertyNotSupported;
  OSStatus status = SetDataBrowserItemDataText(itemData, text);
  CFRelease(text);
  return status;
}

void SpecialPagesListItemNotificationCallback(ControlRef, DataBrowserItemID, DataBrowserItemNotification message) {
  // Covers selection changes made by the user as well as those from a refill; other notifications
  // do not affect the buttons.
  if (message == kDataBrowserSelectionSetChanged) UpdateSpecialPagesCommandButtons();
}
