// The stock summary lines and their display in a summary view.
#include "stock/StockSummary.h"

#include <vector>

#include "services/LocalizedText.h"
#include "services/PPDAccess.h"
#include "services/ViewLayout.h"
#include "stock/StockMaps.h"
#include "stock/StockMenu.h"

namespace {

// Turns a stock into lines of localized text, joins them and puts the result in a text view. The
// display call asks the generator for the text; the generator picks either the single inserter
// line or the attribute lines, and small helpers format a line from its label, colon and value.
// Context 0 stands for the job's stock throughout. Nothing is kept between calls, and helpers
// whose names start with copy hand back a reference that the receiver must release or pass on to
// the line collector.
constexpr SInt32 kUnset = kSettingMapUnsetValue;
constexpr SInt32 kCustomColor = 10;
constexpr SInt32 kTypePrecutTab = 4;
constexpr SInt32 kTypeOrdered = 6;
constexpr SInt32 kTypeCustom = 7;

// Owns the lines while the summary is built.
class Lines {
 public:
  // Joining appends the characters of the lines to another string, so the collector still holds
  // its references and gives them up here.
  ~Lines() {
    for (CFStringRef line : lines_) CFRelease(line);
  }
  // Takes the line (NULL is skipped).
  void add(CFStringRef line) {
    if (line) lines_.push_back(line);
  }
  bool empty() const { return lines_.empty(); }
  // With no lines the result is an empty string, not NULL; the display call tests for length 0 to
  // pick its substitute text. A NULL separator runs the lines together.
  CFStringRef copyJoined(CFStringRef separator) const {
    CFMutableStringRef text = CFStringCreateMutable(kCFAllocatorDefault, 0);
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (i && separator) CFStringAppend(text, separator);
      CFStringAppend(text, lines_[i]);
    }
    return text;
  }

 private:
  std::vector<CFStringRef> lines_;
};

// "label: value" with the label and the ":" localized.
CFStringRef copyLine(CFBundleRef bundle, CFStringRef labelKey, CFStringRef value) {
  CFStringRef label = CopySettingMapText(bundle, labelKey);
  CFStringRef colon = CopySettingMapText(bundle, CFSTR(":"));
  CFStringRef line = CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@%@%@"), label, colon, value);
  CFRelease(colon);
  CFRelease(label);
  return line;
}

// A line whose value is the localized text of key.
CFStringRef copyLineOfKey(CFBundleRef bundle, CFStringRef labelKey, CFStringRef valueKey) {
  CFStringRef value = CopySettingMapText(bundle, valueKey);
  CFStringRef line = copyLine(bundle, labelKey, value);
  CFRelease(value);
  return line;
}

// "name (modulus)".
CFStringRef copyWithModulus(CFStringRef name, SInt32 modulus) {
  return CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@ (%d)"), name, static_cast<int>(modulus));
}

// The printer's own name of a media type: the text of the PPD's
// "MediaType" choice paired with the type, else the choice keyword, else
// the type's text of the table.
CFStringRef copyPrinterTypeName(CFBundleRef bundle, SInt32 type) {
  CFStringRef choice = PPDChoiceForTicketValue(CFSTR("MediaType"), type);
  if (!choice) return CopySettingMapText(bundle, LocalizedKeyForTicketValue(CompleteStockTypeMap, type));
  if (CFStringRef text = PPDCopyChoiceText(PPDGetCurrent(), CFSTR("MediaType"), choice)) return text;
  // The choice keyword is borrowed, unlike the two copied texts above, so it needs a retain before
  // the caller may release it like them.
  CFRetain(choice);
  return choice;
}

// Each branch returns a reference for the caller to release. With custom type "Index" and modulus
// 12, type 6 gives "Index (12)" while type 7 gives just "Index".
CFStringRef copyTypeValue(CFBundleRef bundle, const Stock& stock) {
  const SInt32 type = stock.type();
  switch (type) {
    case kTypeOrdered:
      return copyWithModulus(stock.customType(), stock.modulus());
    case kTypePrecutTab: {
      CFStringRef name = CopySettingMapText(bundle, CFSTR("StockTypePrecutTab"));
      CFStringRef value = copyWithModulus(name, stock.modulus());
      CFRelease(name);
      return value;
    }
    case kTypeCustom:
      CFRetain(stock.customType());
      return stock.customType();
    default:
      break;
  }
  // Types 24 and 33 use the printer's own name only together with a usable modulus. Unset or 0
  // falls through to the plain table text, so no "(0)" appears for them.
  if ((type == 24 || type == 33) && stock.modulus() != kUnset && stock.modulus() > 0) {
    CFStringRef name = copyPrinterTypeName(bundle, type);
    CFStringRef value = copyWithModulus(name, stock.modulus());
    CFRelease(name);
    return value;
  }
  return CopySettingMapText(bundle, LocalizedKeyForTicketValue(CompleteStockTypeMap, type));
}

// A weight with a row in WeightMap shows that row's localized text; another weight shows its own
// number, so a weight of 93 without a row reads as the label, the colon, "93" and the localized
// "gsm".
CFStringRef copyWeightLine(CFBundleRef bundle, SInt32 weight) {
  // The unset case leaves before the unit is fetched, since a unit after the printer default would
  // make no sense.
  if (weight == kUnset) return copyLineOfKey(bundle, CFSTR("StockWeight"), CFSTR("PrinterDefault"));
  CFStringRef label = CopySettingMapText(bundle, CFSTR("StockWeight"));
  CFStringRef colon = CopySettingMapText(bundle, CFSTR(":"));
  CFStringRef gsm = CopySettingMapText(bundle, CFSTR("gsm"));
  CFStringRef line = nullptr;
  if (CFStringRef rowKey = LocalizedKeyForTicketValue(WeightMap, weight)) {
    CFStringRef value = CopySettingMapText(bundle, rowKey);
    line = CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@%@%@ %@"), label, colon, value, gsm);
    CFRelease(value);
  } else {
    line = CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@%@%d %@"), label, colon,
                                    static_cast<int>(weight), gsm);
  }
  CFRelease(gsm);
  CFRelease(colon);
  CFRelease(label);
  return line;
}

bool isEmpty(CFStringRef text) { return !text || CFStringGetLength(text) == 0; }

// The two rules differ when the size is unset or the context is 0. A set size in context 0 is
// hidden by the default rule and shown by the other; an unset size shows only under the other
// rule, in context 0.
bool showsSizeLine(const Stock& stock, JobContext context, StockSummarySizeLine rule) {
  if (rule == kStockSizeLineWhenSetOrJob) return stock.size() != kUnset || context == 0;
  return stock.size() != kUnset && context != 0;
}

void addAttributeLines(CFBundleRef bundle, JobContext context, const Stock& stock, StockSummarySizeLine rule,
                       Lines& lines) {
  if (!isEmpty(stock.customName())) lines.add(copyLine(bundle, CFSTR("StockName"), stock.customName()));
  // This return comes after the name line, so a name-only stock with an empty name yields no line
  // at all.
  if (stock.customNameOnly()) return;
  if (showsSizeLine(stock, context, rule)) {
    const _PaperSizeSettingMap* row = StockSizeRowForCode(stock.size());
    lines.add(copyLineOfKey(bundle, CFSTR("StockSize"), row ? row->key : nullptr));
  }
  // Context 0 lists colour, type and weight even when unset, so the job's stock reads in full; a
  // page's stock lists only what differs from unset.
  if (stock.color() != kUnset || context == 0) {
    if (stock.color() == kCustomColor)
      lines.add(copyLine(bundle, CFSTR("StockColor"), stock.customColor()));
    else
      lines.add(copyLineOfKey(bundle, CFSTR("StockColor"),
                              LocalizedKeyForTicketValue(CompleteStockColorMap, stock.color())));
  }
  if (stock.type() != kUnset || context == 0) {
    CFStringRef value = copyTypeValue(bundle, stock);
    lines.add(copyLine(bundle, CFSTR("StockType"), value));
    CFRelease(value);
  }
  if (stock.weight() != kUnset || context == 0) lines.add(copyWeightLine(bundle, stock.weight()));
}

}  // namespace

CFStringRef CopyPostPrintInserterLabel(CFBundleRef bundle) {
  if (CFStringRef label = CopyLocalizedStringForInstalledFeatureFromPlugin(CFSTR("PostPrintInserterKey"), bundle))
    return label;
  return CopySettingMapText(bundle, CFSTR("PostPrintInserterKey"));
}

CFStringRef GenerateStockSummary(CFBundleRef bundle, JobContext context, Stock* stock, CFStringRef separator) {
  return GenerateStockSummaryWithSizeLine(bundle, context, stock, separator, kStockSizeLineUnlessJob);
}

CFStringRef GenerateStockSummaryWithSizeLine(CFBundleRef bundle, JobContext context, Stock* stock,
                                             CFStringRef separator, StockSummarySizeLine rule) {
  if (!bundle || !stock) return nullptr;
  Lines lines;
  // A set source rules out the attribute lines. Sources other than the inserter leave the
  // collector empty, and the display call then shows its substitute text.
  if (stock->source() != kUnset) {
    if (stock->source() == kStockSourcePostPrintInserter) {
      CFStringRef label = CopyPostPrintInserterLabel(bundle);
      lines.add(CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@%@"), CFSTR("- "), label));
      CFRelease(label);
    }
  } else {
    addAttributeLines(bundle, context, *stock, rule, lines);
  }
  return lines.copyJoined(separator);
}

OSStatus ShowStockSummary(CFBundleRef bundle, ControlRef textView, Stock* stock, JobContext context) {
  return ShowStockSummaryWithSizeLine(bundle, textView, stock, context, kStockSizeLineUnlessJob);
}

OSStatus ShowStockSummaryWithSizeLine(CFBundleRef bundle, ControlRef textView, Stock* stock, JobContext context,
                                      StockSummarySizeLine rule) {
  if (!bundle || !textView) return paramErr;
  CFStringRef text = nullptr;
  if (!stock) {
    // The retain balances the release at the end, which serves all the ways the text is obtained.
    text = CFSTR("");
    CFRetain(text);
  } else {
    text = GenerateStockSummaryWithSizeLine(bundle, context, stock, CFSTR("\n"), rule);
    if (text && CFStringGetLength(text) == 0) {
      CFRelease(text);
      text = CopySettingMapText(bundle, context != 0 ? CFSTR("UseJobSetting") : CFSTR("PrinterDefault"));
    }
  }
  // A NULL text leaves the view as it was, and the call still returns noErr.
  if (text) {
    UpdateSummaryTextView(textView, text);
    CFRelease(text);
  }
  return noErr;
}
