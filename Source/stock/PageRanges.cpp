// The page-range parser and its alerts.
#include "stock/PageRanges.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "services/LocalizedText.h"

namespace {

// A decimal digit's value: digits come in runs of ten consecutive
// characters from 0 to 9, and no two runs of the set touch, so the value is
// the number of digits just below the character.
int digitValue(CFCharacterSetRef digits, UniChar c) {
  int value = 0;
  while (value < 9 && c > value && CFCharacterSetIsCharacterMember(digits, UniChar(c - value - 1))) ++value;
  return value;
}

// The items made so far; every exit that does not hand them out frees them.
class Result {
 public:
  explicit Result(bool asRanges) : asRanges_(asRanges) {}
  // Adds pages first..last; a failure code, or 0.
  OSStatus add(SInt32 first, SInt32 last) {
    if (first > last) return kPageRangeReversed;
    if (asRanges_) {
      ranges_.push_back({first, last - first + 1});
      return noErr;
    }
    if (int64_t(pages_) + (int64_t(last) - first + 1) > kSinglePageLimit) return kPageRangeTooManyPages;
    for (SInt32 p = first; p <= last; ++p) ranges_.push_back({p, 1});
    pages_ += size_t(last - first + 1);
    return noErr;
  }
  bool empty() const { return ranges_.empty(); }
  CFArrayRef handOut() {
    CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, NULL);
    if (!array) return NULL;
    for (const PageRange& r : ranges_) CFArrayAppendValue(array, new PageRange(r));
    return array;
  }

 private:
  bool asRanges_;
  std::vector<PageRange> ranges_;
  size_t pages_ = 0;
};

// One item while it is read.
struct Item {
  std::optional<SInt32> first;
  bool dash = false;
  std::optional<SInt32> last;
  bool started() const { return first || dash; }
};

// Adds the finished item (N, N- or a lone "-"); the form -M and N-M are
// added as soon as M is read.
OSStatus finish(Item& item, Result& result) {
  OSStatus status = noErr;
  if (item.started()) {
    if (!item.first)
      status = kPageRangeInvalid;  // a lone "-"
    else
      status = result.add(*item.first, item.dash ? SInt32(kPageNumberLimit) : *item.first);
  }
  item = Item{};
  return status;
}

OSStatus parse(CFStringRef text, Result& result) {
  CFCharacterSetRef digits = CFCharacterSetGetPredefined(kCFCharacterSetDecimalDigit);
  const CFIndex length = CFStringGetLength(text);
  Item item;
  CFIndex i = 0;
  while (i < length) {
    const UniChar c = CFStringGetCharacterAtIndex(text, i);
    if (CFCharacterSetIsCharacterMember(digits, c)) {
      // The whole run of digits, refused as soon as it passes the limit.
      int64_t number = 0;
      for (; i < length; ++i) {
        const UniChar d = CFStringGetCharacterAtIndex(text, i);
        if (!CFCharacterSetIsCharacterMember(digits, d)) break;
        number = number * 10 + digitValue(digits, d);
        if (number > kPageNumberLimit) return kPageRangeNumberTooLarge;
      }
      const SInt32 n = SInt32(number);
      if (item.dash) {
        OSStatus status = result.add(item.first.value_or(1), n);
        if (status != noErr) return status;
        item = Item{};
      } else {
        if (item.first) {
          OSStatus status = finish(item, result);
          if (status != noErr) return status;
        }
        item.first = n;
      }
      continue;
    }
    if (c == '-') {
      if (item.dash) return kPageRangeInvalid;
      item.dash = true;
    } else if (c == ',') {
      OSStatus status = finish(item, result);
      if (status != noErr) return status;
    }
    ++i;
  }
  OSStatus status = finish(item, result);
  if (status != noErr) return status;
  return result.empty() ? OSStatus(kPageRangeInvalid) : OSStatus(noErr);
}

struct AlertText {
  long code;
  CFStringRef title;
  CFStringRef message;
};
// The alerts, by failure code.
const AlertText kAlerts[] = {
    {kPageRangeNumberTooLarge, CFSTR("Page Number Limit Title"), CFSTR("Page Number Limit")},
    {kPageRangeInvalid, CFSTR("Invalid Pages Title"), CFSTR("Invalid Page Ranges")},
    {kPageRangeReversed, CFSTR("Invalid Ranges Title"), CFSTR("Invalid Range Order")},
    {kPageRangeBeforeFirstPage, CFSTR("Invalid Page Numbers Title"), CFSTR("Invalid Page Numbers Message")},
    {kPageRangeTooManyPages, CFSTR("Too Many Pages Title"), CFSTR("Too Many Pages")},
};

}  // namespace

OSStatus CreatePageRangesBySeparatingString(CFStringRef text, bool asRanges, CFArrayRef* out) {
  if (!text || !out) return paramErr;
  Result result(asRanges);
  OSStatus status = parse(text, result);
  if (status != noErr) return status;
  CFArrayRef array = result.handOut();
  if (!array) return memFullErr;
  *out = array;
  return noErr;
}

void ReleasePageRanges(CFArrayRef ranges) {
  if (!ranges) return;
  for (CFIndex i = 0; i < CFArrayGetCount(ranges); ++i)
    delete static_cast<const PageRange*>(CFArrayGetValueAtIndex(ranges, i));
  CFRelease(ranges);
}

const PageRange* PageRangeAtIndex(CFArrayRef ranges, CFIndex index) {
  return static_cast<const PageRange*>(CFArrayGetValueAtIndex(ranges, index));
}

void SpecialPagesUserNotification(long code, CFBundleRef bundle) {
  for (const AlertText& alert : kAlerts) {
    if (alert.code != code) continue;
    CFStringRef title = CopyLocalizedFormattedString(bundle, alert.title);
    CFStringRef message = nullptr;
    if (code == kPageRangeNumberTooLarge)
      message = CopyLocalizedFormattedString(bundle, alert.message, int(kPageNumberLimitDigits));
    else if (code == kPageRangeTooManyPages)
      message = CopyLocalizedFormattedString(bundle, alert.message, int(kSinglePageLimit));
    else
      message = CopyLocalizedFormattedString(bundle, alert.message);
    CFOptionFlags response = 0;
    CFUserNotificationDisplayAlert(0, kCFUserNotificationCautionAlertLevel, NULL, NULL, NULL, title, message, NULL,
                                   NULL, NULL, &response);
    if (title) CFRelease(title);
    if (message) CFRelease(message);
    return;
  }
}
