// The highlight-colour record, its maps, dictionary form and summary.
#include "panels/HighlightColor.h"

#include "services/LocalizedText.h"
#include "services/TicketAccess.h"
#include "services/ViewLayout.h"

// Rows: key, value, command, installed feature, required state.
const _SettingMap HighlightPrintingColorMap[] = {
    {CFSTR("PrinterDefault"), kSettingMapUnsetValue, 0, NULL, false},
    {CFSTR("UseLoadedHLColor"), 14, 0, NULL, false},
    {CFSTR("RedHLColor"), 1, 0, NULL, false},
    {CFSTR("GreenHLColor"), 2, 0, NULL, false},
    {CFSTR("BlueHLColor"), 3, 0, NULL, false},
    {CFSTR("CyanHLColor"), 4, 0, NULL, false},
    {CFSTR("MagentaHLColor"), 5, 0, NULL, false},
    {CFSTR("YellowHLColor"), 6, 0, NULL, false},
    {CFSTR("CardinalHLColor"), 7, 0, NULL, false},
    {CFSTR("RoyalBlueHLColor"), 8, 0, NULL, false},
    {CFSTR("RubyHLColor"), 10, 0, NULL, false},
    {CFSTR("VioletHLColor"), 11, 0, NULL, false},
    {CFSTR("BrownHLColor"), 12, 0, NULL, false},
    {CFSTR("OrvelCustomHLColor"), 15, 0, NULL, false},
    {NULL, 0, 0, NULL, false},
};

// Uses the numbers of the printing map and adds 9 and 13, which that map lacks. The lookup is
// given only a pointer, so the row with the NULL key has to stay last. The record and its
// dictionary hold these numbers, so changing one changes what stored settings mean.
const _SettingMap HighlightMappingColorMap[] = {
    {CFSTR("PrinterDefault"), kSettingMapUnsetValue, 0, NULL, false},
    {CFSTR("UseLoadedHLColor"), 14, 0, NULL, false},
    {CFSTR("RedHLMappingColor"), 1, 0, NULL, false},
    {CFSTR("GreenHLMappingColor"), 2, 0, NULL, false},
    {CFSTR("BlueHLMappingColor"), 3, 0, NULL, false},
    {CFSTR("CyanHLMappingColor"), 4, 0, NULL, false},
    {CFSTR("MagentaHLMappingColor"), 5, 0, NULL, false},
    {CFSTR("YellowHLMappingColor"), 6, 0, NULL, false},
    {CFSTR("CardinalHLMappingColor"), 7, 0, NULL, false},
    {CFSTR("RoyalBlueHLMappingColor"), 8, 0, NULL, false},
    {CFSTR("BlackHLMappingColor"), 9, 0, NULL, false},
    {CFSTR("RubyHLMappingColor"), 10, 0, NULL, false},
    {CFSTR("VioletHLMappingColor"), 11, 0, NULL, false},
    {CFSTR("BrownHLMappingColor"), 12, 0, NULL, false},
    {CFSTR("CustomHLMappingColor"), 13, 0, NULL, false},
    {CFSTR("OrvelCustomHLColor"), 15, 0, NULL, false},
    {NULL, 0, 0, NULL, false},
};

// The summary does not reach the PrinterDefault row, because it skips an unset field before any
// lookup.
const _SettingMap HighlightMappingAlgorithmMap[] = {
    {CFSTR("PrinterDefault"), kSettingMapUnsetValue, 0, NULL, false},
    {CFSTR("AutomaticHLAlgorithm"), 1, 0, NULL, false},
    {CFSTR("PictorialHLAlgorithm"), 2, 0, NULL, false},
    {CFSTR("PresentationHLAlgorithm"), 3, 0, NULL, false},
    {CFSTR("ColorToHighlightHLAlgorithm"), 4, 0, NULL, false},
    {CFSTR("MonochromeHLAlgorithm"), 5, 0, NULL, false},
    {NULL, 0, 0, NULL, false},
};

// The rows are not in number order (2, 3, 1), so a row's position must not be taken for its value.
const _SettingMap HighlightMismatchColorMap[] = {
    {CFSTR("PrinterDefault"), kSettingMapUnsetValue, 0, NULL, false},
    {CFSTR("CancelJob"), 2, 0, NULL, false},
    {CFSTR("HoldJob"), 3, 0, NULL, false},
    {CFSTR("UseLoadedColor"), 1, 0, NULL, false},
    {NULL, 0, 0, NULL, false},
};

// Unlike the other maps this one has no PrinterDefault row, so the unset value matches nothing
// here.
const _SettingMap CustomHighlightMappingColorTypeMap[] = {
    {CFSTR("sRGB Color Type"), kHighlightColorTypeRGB, 0, NULL, false},
    {CFSTR("HSV Color Type"), kHighlightColorTypeHSV, 0, NULL, false},
    {NULL, 0, 0, NULL, false},
};

namespace {

// How a field is stored: a plain number, a flag (1 or 0), an RGB component
// (times 257, read back shifted right by 8) or an HSV component (times
// 100, read back divided by 100).
enum class Form { number, flag, rgb, hsv };

// One row drives the defaults, the writing and the reading of a field, so a new stored field needs
// only a row here. Exactly one of number and flag is non-NULL, and form must agree with it,
// because the member pointers are used without a further test.
struct FieldKey {
  CFStringRef key;
  // A pointer to member names a field without an object, so one constant table serves whichever
  // record is passed in.
  SInt32 HLC_Options::*number;  // NULL for a flag
  Boolean HLC_Options::*flag;   // NULL for a number
  Form form;
  // Given in the record's own units, not the stored ones: it is assigned without the scaling by
  // 257 or 100.
  SInt32 missing;  // the value of a missing key (flags: not 0 is true)
};

// The dictionary form, in the order it is written ("Higlight" spelled so).
const FieldKey kFields[] = {
    {CFSTR("HiglightPrintingColor"), &HLC_Options::printingColor, NULL, Form::number, kSettingMapUnsetValue},
    {CFSTR("HighlightMappingAlgorithm"), &HLC_Options::mappingAlgorithm, NULL, Form::number, kSettingMapUnsetValue},
    {CFSTR("HighlightMismatchAction"), &HLC_Options::mismatchAction, NULL, Form::number, kSettingMapUnsetValue},
    {CFSTR("HighlightMappingColor"), &HLC_Options::mappingColor, NULL, Form::number, kSettingMapUnsetValue},
    {CFSTR("HighlightOrvelMappingColor"), &HLC_Options::orvelMappingColor, NULL, Form::number, 12},
    {CFSTR("HighlightOrvelPrintingColor"), &HLC_Options::orvelPrintingColor, NULL, Form::number, 12},
    {CFSTR("HighlightColorMappingRGB"), NULL, &HLC_Options::mappingIsRGB, Form::flag, 1},
    {CFSTR("HighlightColorMappingR"), &HLC_Options::mappingR, NULL, Form::rgb, 0},
    {CFSTR("HighlightColorMappingG"), &HLC_Options::mappingG, NULL, Form::rgb, 0},
    {CFSTR("HighlightColorMappingB"), &HLC_Options::mappingB, NULL, Form::rgb, 0},
    {CFSTR("HighlightColorMappingH"), &HLC_Options::mappingH, NULL, Form::hsv, 0},
    {CFSTR("HighlightColorMappingS"), &HLC_Options::mappingS, NULL, Form::hsv, 0},
    {CFSTR("HighlightColorMappingV"), &HLC_Options::mappingV, NULL, Form::hsv, 0},
    {CFSTR("HighlightColorPrintingRGB"), NULL, &HLC_Options::printingIsRGB, Form::flag, 1},
    {CFSTR("HighlightColorPrintingR"), &HLC_Options::printingR, NULL, Form::rgb, 0},
    {CFSTR("HighlightColorPrintingG"), &HLC_Options::printingG, NULL, Form::rgb, 0},
    {CFSTR("HighlightColorPrintingB"), &HLC_Options::printingB, NULL, Form::rgb, 0},
    {CFSTR("HighlightColorPrintingH"), &HLC_Options::printingH, NULL, Form::hsv, 0},
    {CFSTR("HighlightColorPrintingS"), &HLC_Options::printingS, NULL, Form::hsv, 0},
    {CFSTR("HighlightColorPrintingV"), &HLC_Options::printingV, NULL, Form::hsv, 0},
};

// One summary line: its title, the field and the map naming its value.
struct SummaryLine {
  // A key for CopySettingMapText, not the text that is shown.
  CFStringRef title;
  SInt32 HLC_Options::*field;
  const _SettingMap* map;
  // The printing map has no row for 13, so the printing line depends on this; in the mapping line
  // it takes precedence over the map's own row.
  Boolean namesCustom;         // 13 reads "Custom Color Value"
  // Set for the mapping colour only; a printing colour of 15 is looked up in its map.
  Boolean namesOrvelCustom;    // 15 reads "Custom Orvel Color Value"
};
// The lines appear in the summary in this order.
const SummaryLine kSummaryLines[] = {
    {CFSTR("HLMappingAlgorithm"), &HLC_Options::mappingAlgorithm, HighlightMappingAlgorithmMap, false, false},
    {CFSTR("HLMappingColor"), &HLC_Options::mappingColor, HighlightMappingColorMap, true, true},
    {CFSTR("HLPrintingColor"), &HLC_Options::printingColor, HighlightPrintingColorMap, true, false},
    {CFSTR("HLMismatchAction"), &HLC_Options::mismatchAction, HighlightMismatchColorMap, false, false},
};

CFStringRef valueKey(const SummaryLine& line, SInt32 value) {
  if (line.namesCustom && value == kHighlightCustomColor) return CFSTR("Custom Color Value");
  if (line.namesOrvelCustom && value == kHighlightOrvelCustomColor) return CFSTR("Custom Orvel Color Value");
  return LocalizedKeyForTicketValue(line.map, value);
}

}  // namespace

// Clears the whole record first, so a member without a table row starts at zero, and then applies
// the rows: both RGB flags become true and the two Orvel colours 12.
void InitializeHighlightColorOptions(HLC_Options* options) {
  if (!options) return;
  *options = HLC_Options{};
  for (const FieldKey& f : kFields) {
    if (f.flag)
      options->*f.flag = f.missing != 0;
    else
      options->*f.number = f.missing;
  }
}

// The job context is unnamed because the form does not depend on it. Each row is written, unset
// values included, so the dictionary has the same keys whatever the record holds.
CFMutableDictionaryRef CreateTicketFromHighlightColorOptions(const HLC_Options* options, JobContext) {
  if (!options) return NULL;
  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                          &kCFTypeDictionaryValueCallBacks);
  if (!dict) return NULL;
  for (const FieldKey& f : kFields) {
    SInt32 value = 0;
    switch (f.form) {
      // Any non-zero Boolean is stored as exactly 1.
      case Form::flag: value = options->*f.flag ? 1 : 0; break;
      case Form::number: value = options->*f.number; break;
      // Spreads 0 to 255 over the full 16-bit range: 255 becomes 65535 and 128 becomes 32896.
      // Shifting right by 8 gives back exactly 255 and 128.
      case Form::rgb: value = options->*f.number * 257; break;
      // Stored in hundredths, so 50 becomes 5000.
      case Form::hsv: value = options->*f.number * 100; break;
    }
    WriteTicketValue(dict, f.key, value);
  }
  return dict;
}

// Sets each field in the table, so a key missing from dict returns its field to the default and no
// earlier value survives.
void SetHighlightColorOptionsFromTicket(HLC_Options* options, CFDictionaryRef dict) {
  if (!options) return;
  for (const FieldKey& f : kFields) {
    SInt32 stored = 0;
    // Presence is kept apart from the number because 0 is a valid stored value and must not be
    // mistaken for a missing key.
    const bool present = GetCFIndexFromCFDictionary(dict, f.key, &stored);
    if (f.flag) {
      options->*f.flag = (present ? stored : f.missing) != 0;
      // A flag row has a NULL number pointer, so it must not reach the assignment at the end of
      // the loop.
      continue;
    }
    SInt32 value = f.missing;
    if (present) {
      switch (f.form) {
        case Form::rgb: value = stored >> 8; break;  // arithmetic shift
        // 5099 gives 50. Division rounds toward zero, so -150 gives -1, where a shift would round
        // down.
        case Form::hsv: value = stored / 100; break;  // the fraction dropped
        default: value = stored; break;
      }
    }
    options->*f.number = value;
  }
}

// A NULL options gives the same fallback text as a record with nothing set. On each path the
// caller owns the result and releases it.
CFStringRef CopyHighlightColorSummary(CFBundleRef bundle, const HLC_Options* options, JobContext jobContext) {
  CFMutableStringRef text = CFStringCreateMutable(kCFAllocatorDefault, 0);
  if (!text) return NULL;
  if (options) {
    for (const SummaryLine& line : kSummaryLines) {
      const SInt32 value = options->*line.field;
      // An unset field adds no line, so a text still empty after the loop means there was nothing
      // to report.
      if (value == kSettingMapUnsetValue) continue;
      CFStringRef title = CopySettingMapText(bundle, line.title);
      CFStringRef name = CopySettingMapText(bundle, valueKey(line, value));
      // The break goes before each line but the first, so the text does not end in one.
      if (CFStringGetLength(text) > 0) CFStringAppend(text, CFSTR("\n"));
      CFStringAppendFormat(text, NULL, CFSTR("%@ %@"), title, name);
      CFRelease(title);
      CFRelease(name);
    }
  }
  // The empty string is released because another one is returned in its place. The fallback
  // depends on the context: non-zero refers to the job's setting, zero to the printer's default.
  if (CFStringGetLength(text) == 0) {
    CFRelease(text);
    return CopySettingMapText(bundle, jobContext != 0 ? CFSTR("Use Job Setting") : CFSTR("Printer Default"));
  }
  return text;
}

OSStatus UpdateHighlightColorSummary(CFBundleRef bundle, ControlRef textView, HLC_Options* options,
                                     JobContext jobContext) {
  // NULL options is refused here, although CopyHighlightColorSummary accepts it, so the view is
  // not touched in that case.
  if (!bundle || !textView || !options) return paramErr;
  CFStringRef text = CopyHighlightColorSummary(bundle, options, jobContext);
  if (!text) return memFullErr;
  // The view is lent the string only for this call, since the reference held here is released
  // right after it.
  UpdateSummaryTextView(textView, text);
  CFRelease(text);
  return noErr;
}
