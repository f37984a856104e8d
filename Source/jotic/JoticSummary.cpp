// The summary lines of a settings dictionary (see JoticSummary.h).
#include "jotic/JoticSummary.h"

#include "paperoutput/PaperOutputMaps.h"
#include "panels/ImageShift.h"
#include "services/PaneServices.h"
#include "services/SettingMap.h"
#include "services/TicketAccess.h"
#include "stock/StockMaps.h"

namespace {

// Turns a settings dictionary into lines of localized text for display. buildSummaryText runs the
// section functions in a fixed order, and all of them append to the one array the caller passes
// in, so call order is line order. Each value goes through a typed reader, then a table or map
// that gives a text key, then Text, which fetches the localized wording, and last appendLine.
// Values that are missing, of the wrong type or unknown to their table add no line. This macro
// joins the prefix to a literal at compile time; keys inside the nested stock dictionary carry no
// prefix.
#define K(name) CFSTR("com.orvel.print." name)

// The text key of a value.
struct _SummaryName {
  long value;
  // A key for the localized text, not the wording shown to the user.
  CFStringRef name;
};

// A finishing at a position: its name and its portrait and landscape texts.
struct _SummaryPosition {
  long value;
  CFStringRef name;
  CFStringRef portrait;
  // The same place on the sheet seen in the other orientation, a quarter turn clockwise: portrait
  // left is landscape top, and portrait top left is landscape top right. New rows have to keep the
  // two in step.
  CFStringRef landscape;
};

// The job notes' titles and keys.
const struct {
  // A text key that is localized, whereas the key below is looked up in the settings. Row order is
  // the order of the lines.
  CFStringRef title;
  CFStringRef key;
} kJobNotesRows[] = {
    {CFSTR("Job Name"), K("JobNotesJobName")},
    {CFSTR("Sender Name"), K("JobNotesSenderName")},
    {CFSTR("Recipient Name"), K("JobNotesRecipient")},
    {CFSTR("SpecialInstructions"), K("JobNotesMessage")},
    {CFSTR("AdditionalInfo"), K("JobNotesAdditionalInfo")},
};

// Staple values: the name and the positions.
const _SummaryPosition kStapleNames[] = {
    {5, CFSTR("1 Staple"), CFSTR("Portrait - Top Left"), CFSTR("Landscape - Top Right")},
    {6, CFSTR("1 Staple"), CFSTR("Portrait - Bottom Left"), CFSTR("Landscape - Top Left")},
    {7, CFSTR("1 Staple"), CFSTR("Portrait - Top Right"), CFSTR("Landscape - Bottom Right")},
    {8, CFSTR("1 Staple"), CFSTR("Portrait - Bottom Right"), CFSTR("Landscape - Bottom Left")},
    {10, CFSTR("2 Staples"), CFSTR("Portrait - Left"), CFSTR("Landscape - Top")},
    {11, CFSTR("2 Staples"), CFSTR("Portrait - Top"), CFSTR("Landscape - Right")},
    {12, CFSTR("2 Staples"), CFSTR("Portrait - Bottom"), CFSTR("Landscape - Left")},
    {13, CFSTR("2 Staples"), CFSTR("Portrait - Right"), CFSTR("Landscape - Bottom")},
    {26, CFSTR("Center Staple"), CFSTR("Portrait - Left"), CFSTR("Landscape - Top")},
    {27, CFSTR("Center Staple"), CFSTR("Portrait - Top"), CFSTR("Landscape - Right")},
    {28, CFSTR("Center Staple"), CFSTR("Portrait - Bottom"), CFSTR("Landscape - Left")},
    {29, CFSTR("Center Staple"), CFSTR("Portrait - Right"), CFSTR("Landscape - Bottom")},
};

// Hole-punch values.
const _SummaryPosition kHolePunchNames[] = {
    {32, CFSTR("HolePunch"), CFSTR("Portrait - Left"), CFSTR("Landscape - Top")},
    {33, CFSTR("HolePunch"), CFSTR("Portrait - Top"), CFSTR("Landscape - Right")},
    {34, CFSTR("HolePunch"), CFSTR("Portrait - Bottom"), CFSTR("Landscape - Left")},
    {35, CFSTR("HolePunch"), CFSTR("Portrait - Right"), CFSTR("Landscape - Bottom")},
};

// Bind values.
const _SummaryPosition kBindNames[] = {
    {15, CFSTR("Bind"), CFSTR("Portrait - Left"), CFSTR("Landscape - Top")},
    {16, CFSTR("Bind"), CFSTR("Portrait - Right"), CFSTR("Landscape - Bottom")},
};

// The tri-folds of finishing option 18, by fold value.
const _SummaryName kTriFoldNames[] = {
    {19, CFSTR("FoldCFold")},
    {20, CFSTR("FoldZFold")},
};

// The booklet fold of finishing option 24, by "BookletFoldStaple".
const _SummaryName kBookletFoldNames[] = {
    {7, CFSTR("BookletFold")},
    {8, CFSTR("BookletFoldStaple")},
};

// The Z-folds, by Z-fold value.
const _SummaryName kZFoldNames[] = {
    {38, CFSTR("ZFoldLeftBind")},
    {39, CFSTR("ZFoldRightBind")},
};

// The folds of finishing option 40, by fold value.
const _SummaryName kFoldNames[] = {
    {41, CFSTR("BiFoldSingleInside")},    {42, CFSTR("BiFoldSingleOutside")},
    {43, CFSTR("BiFoldMultipleInside")},  {44, CFSTR("BiFoldMultipleOutside")},
    {45, CFSTR("CTriFoldInside")},        {46, CFSTR("CTriFoldOutside")},
    {47, CFSTR("ZTriFoldInside")},        {48, CFSTR("ZTriFoldOutside")},
};

// Output locations.
const _SummaryName kOutputLocationNames[] = {
    {1, CFSTR("Auto")},         {2, CFSTR("TopTray")},      {3, CFSTR("TopTray")},
    {4, CFSTR("StackerTray")},  {5, CFSTR("StackerTray1")}, {6, CFSTR("StackerTray2")},
    {8, CFSTR("Top Tray 1")},   {9, CFSTR("Top Tray 2")},
};

// Image-shift options.
const _SummaryName kImageShiftNames[] = {
    {1, CFSTR("Independent")},     {2, CFSTR("Mirror")},          {3, CFSTR("MirrorX")},
    {4, CFSTR("MirrorY")},         {5, CFSTR("MirrorBoth")},      {6, CFSTR("MirrorXTandemY")},
    {7, CFSTR("MirrorYTandemX")},  {8, CFSTR("TandemX")},         {9, CFSTR("TandemY")},
    {10, CFSTR("TandemBoth")},
};

// Rotation by 180 degrees.
const _SummaryName kRotationNames[] = {
    {0, CFSTR("PrinterDefault")},
    {1, CFSTR("Off")},
    {2, CFSTR("On")},
};

// The row count is deduced from the array type, so these tables need no end row, but a plain
// pointer cannot be passed. The first row with the value wins.
template <typename Row, size_t N>
const Row* findName(const Row (&table)[N], long value) {
  for (const Row& row : table)
    if (row.value == value) return &row;
  // Callers treat NULL as nothing to show, so an unknown number leaves a line out instead of
  // printing a raw code.
  return nullptr;
}

// Falls back to a search by identifier when GetPDEBundle gives nothing. The fallback's result
// follows the Core Foundation Get rule, so it is borrowed and must not be released.
CFBundleRef summaryBundle() {
  CFBundleRef bundle = GetPDEBundle();
  return bundle ? bundle : CFBundleGetBundleWithIdentifier(CFSTR(kOrvelPDEBundleIdentifier));
}

// The localized text of key, held for the time of one line.
class Text {
 public:
  // Takes over the reference that CopySettingMapText returns; the destructor gives it back.
  explicit Text(CFStringRef key) : text_(CopySettingMapText(summaryBundle(), key)) {}
  ~Text() {
    if (text_) CFRelease(text_);
  }
  // A copy would release the same string twice.
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  // Lends the string without a retain, so it is valid only while the Text lives. Calls to
  // appendLine spell the conversion out, because its arguments are taken by value and a Text
  // cannot be copied.
  operator CFStringRef() const { return text_; }

 private:
  CFStringRef text_;
};

// The arguments go on to a C variadic function, so their types must match the format exactly: a
// Core Foundation object for %@, a long for %ld.
template <typename... Args>
void appendLine(CFMutableArrayRef lines, CFStringRef format, Args... args) {
  CFStringRef line = CFStringCreateWithFormat(kCFAllocatorDefault, NULL, format, args...);
  if (!line) return;
  CFArrayAppendValue(lines, line);
  // Drops the creation reference, so the array must be one that retains its elements, as with
  // kCFTypeArrayCallBacks; otherwise it would keep a dangling pointer.
  CFRelease(line);
}

// A line holding one space marks the end of a section.
void endSection(CFMutableArrayRef lines) { CFArrayAppendValue(lines, CFSTR(" ")); }

// Accepts a NULL dictionary, which lets the section functions run without checking their settings
// first.
bool numberOf(CFDictionaryRef dict, CFStringRef key, SInt32* value) {
  return dict && GetCFIndexFromCFDictionary(dict, key, value);
}

// Also treats a stored unset value as absent. *value may have been overwritten even when the
// result is false, so use it only after true.
bool isSet(CFDictionaryRef dict, CFStringRef key, SInt32* value) {
  return numberOf(dict, key, value) && *value != kSettingMapUnsetValue;
}

// The type check comes before the cast because a settings value can be any property type. The
// string is borrowed from the dictionary and must not be released.
CFStringRef stringOf(CFDictionaryRef dict, CFStringRef key) {
  CFTypeRef value = dict ? CFDictionaryGetValue(dict, key) : NULL;
  return value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : NULL;
}

CFDictionaryRef dictionaryOf(CFDictionaryRef dict, CFStringRef key) {
  CFTypeRef value = dict ? CFDictionaryGetValue(dict, key) : NULL;
  return value && CFGetTypeID(value) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(value) : NULL;
}

// "\t\t<title>:<value>".
void appendValueLine(CFMutableArrayRef lines, CFStringRef title, CFStringRef valueKey) {
  // valueKey is itself a text key and gets localized. Text that comes from the user, such as a job
  // note, must go straight to appendLine instead.
  Text heading(title), colon(CFSTR(":")), value(valueKey);
  appendLine(lines, CFSTR("\t\t%@%@%@"), CFStringRef(heading), CFStringRef(colon), CFStringRef(value));
}

// "\t\t<title>:" before the lines of a group.
void appendGroupLine(CFMutableArrayRef lines, CFStringRef title) {
  Text heading(title), colon(CFSTR(":"));
  appendLine(lines, CFSTR("\t\t%@%@"), CFStringRef(heading), CFStringRef(colon));
}

// "\t\t\t<name>" of a finishing kind.
void appendFinishingName(CFMutableArrayRef lines, CFStringRef key) {
  Text name(key);
  appendLine(lines, CFSTR("\t\t\t%@"), CFStringRef(name));
}

// "\t\t\t<name>,<portrait>,<landscape>".
void appendPositionLine(CFMutableArrayRef lines, const _SummaryPosition* row) {
  // Lets callers pass the result of findName without a check of their own.
  if (!row) return;
  Text name(row->name), comma(CFSTR(",")), portrait(row->portrait), landscape(row->landscape);
  appendLine(lines, CFSTR("\t\t\t%@%@%@%@%@"), CFStringRef(name), CFStringRef(comma), CFStringRef(portrait),
             CFStringRef(comma), CFStringRef(landscape));
}

// The name a table gives the number under key, as a finishing line.
template <size_t N>
void appendNamed(CFDictionaryRef settings, CFStringRef key, const _SummaryName (&table)[N], CFMutableArrayRef lines) {
  // Both a missing number and one outside the table end without a line. With kZFoldNames, 38
  // prints the text of "ZFoldLeftBind", while 40 prints nothing.
  SInt32 value = 0;
  if (!numberOf(settings, key, &value)) return;
  if (const _SummaryName* row = findName(table, value)) appendFinishingName(lines, row->name);
}

// "\t\t\t<attribute> = <the map's text>" for a stock attribute a map names.
void appendStockMapped(CFMutableArrayRef lines, CFStringRef title, CFStringRef mapKey) {
  // The map lookups in addStock are passed in directly, so a value without a text key arrives here
  // as NULL and is skipped.
  if (!mapKey) return;
  Text heading(title), value(mapKey);
  appendLine(lines, CFSTR("\t\t\t%@ = %@"), CFStringRef(heading), CFStringRef(value));
}

// The group heading is written first, even if no attribute follows it. Size, colour, type and
// coating are codes that need a map, while the custom name and description are the user's own text
// and are printed as they stand.
void addStock(CFDictionaryRef stock, CFMutableArrayRef lines) {
  appendGroupLine(lines, CFSTR("PaperStock"));
  SInt32 value = 0;
  // Paper sizes go through a lookup function of their own, unlike the other coded attributes.
  if (numberOf(stock, CFSTR("Size"), &value))
    appendStockMapped(lines, CFSTR("StockSize"), LocalizedKeyForPaperSizeTicketValue(CompleteStockSizeMap, value));
  if (numberOf(stock, CFSTR("Color"), &value))
    appendStockMapped(lines, CFSTR("StockColor"), LocalizedKeyForTicketValue(CompleteStockColorMap, value));
  if (numberOf(stock, CFSTR("Type"), &value))
    appendStockMapped(lines, CFSTR("StockType"), LocalizedKeyForTicketValue(CompleteStockTypeMap, value));
  if (CFStringRef name = stringOf(stock, CFSTR("CustomName"))) {
    Text heading(CFSTR("StockName"));
    appendLine(lines, CFSTR("\t\t\t%@ = %@"), CFStringRef(heading), name);
  }
  // The weight is printed as a plain number with no map to reject it, so the unset value has to be
  // filtered out here. A weight of 90 gives the heading, " = 90 " and the unit.
  if (isSet(stock, CFSTR("Weight"), &value)) {
    Text heading(CFSTR("StockWeight")), unit(CFSTR("gsm"));
    // The cast to long is needed because %ld reads a long and SInt32 is not one on every platform.
    appendLine(lines, CFSTR("\t\t\t%@ = %ld %@"), CFStringRef(heading), long(value), CFStringRef(unit));
  }
  if (isSet(stock, CFSTR("SidesCoated"), &value))
    appendStockMapped(lines, CFSTR("SidesCoated"), LocalizedKeyForTicketValue(SidesCoatedMap, value));
  if (isSet(stock, CFSTR("kCoatingType"), &value))
    appendStockMapped(lines, CFSTR("CoatingType"), LocalizedKeyForTicketValue(CoatingTypeMap, value));
  CFStringRef description = stringOf(stock, CFSTR("Description"));
  // An empty description would leave a heading with nothing after it.
  if (description && CFStringGetLength(description) > 0) {
    Text heading(CFSTR("StockDescription"));
    appendLine(lines, CFSTR("\t\t\t%@ = %@"), CFStringRef(heading), description);
  }
}

// The two keys are independent, so a job can get two lines: 5 under the first and 10 under the
// second print one "1 Staple" and one "2 Staples" line. The centre staple has its own key and is
// not read here.
void addStaplesOf(CFDictionaryRef settings, CFMutableArrayRef lines) {
  SInt32 value = 0;
  for (CFStringRef key : {K("FinishingStaple1Value"), K("FinishingStaple2Value")})
    if (numberOf(settings, key, &value)) addStaple(value, lines);
}

void addHolePunchOf(CFDictionaryRef settings, CFMutableArrayRef lines) {
  SInt32 value = 0;
  if (numberOf(settings, K("FinishingHolePunchValue"), &value)) addHolePunch(value, lines);
}

// The option decides which of the per-kind values are read; values left in the settings for other
// kinds are ignored. With option 4 and a staple value of 5, the line holds the texts of "1
// Staple", "Portrait - Top Left" and "Landscape - Top Right". An option without a case adds
// nothing below the group heading.
void addFinishing(CFDictionaryRef settings, SInt32 option, CFMutableArrayRef lines) {
  SInt32 value = 0;
  switch (option) {
    case 1: appendFinishingName(lines, CFSTR("None")); break;
    case 3: appendFinishingName(lines, CFSTR("WobraBindLine")); break;
    case 4:
      if (numberOf(settings, K("FinishingStaple1Value"), &value)) addStaple(value, lines);
      break;
    case 9:
      if (numberOf(settings, K("FinishingStaple2Value"), &value)) addStaple(value, lines);
      break;
    case 25:
      if (numberOf(settings, K("FinishingStapleCenterValue"), &value)) addStaple(value, lines);
      break;
    case 14:
      if (numberOf(settings, K("FinishingBindValue"), &value)) appendPositionLine(lines, findName(kBindNames, value));
      break;
    // Options 18 and 40 read the same key but use different tables, so a fold value of 41 prints
    // under option 40 and not under 18.
    case 18: appendNamed(settings, K("FinishingFoldValue"), kTriFoldNames, lines); break;
    case 22:
      // The custom finishing is stored as a string and is printed without localization.
      if (CFStringRef custom = stringOf(settings, K("FinishingCustom"))) appendLine(lines, CFSTR("\t\t\t%@"), custom);
      break;
    case 24: appendNamed(settings, K("BookletFoldStaple"), kBookletFoldNames, lines); break;
    case 30: addHolePunchOf(settings, lines); break;
    // Here the option is itself the hole-punch value and no other key is read, whereas option 30
    // takes the position from the settings.
    case 32: case 33: case 34: case 35: addHolePunch(option, lines); break;
    case 36: appendNamed(settings, K("FinishingZFoldValue"), kZFoldNames, lines); break;
    case 40: appendNamed(settings, K("FinishingFoldValue"), kFoldNames, lines); break;
    // Options 49 to 52 combine kinds. Their calls run in the order Z-fold, hole punch, staples,
    // leaving out what the option lacks, and that is the order of the lines.
    case 49:
      addHolePunchOf(settings, lines);
      addStaplesOf(settings, lines);
      break;
    case 50:
      appendNamed(settings, K("FinishingZFoldValue"), kZFoldNames, lines);
      addHolePunchOf(settings, lines);
      addStaplesOf(settings, lines);
      break;
    case 51:
      appendNamed(settings, K("FinishingZFoldValue"), kZFoldNames, lines);
      addStaplesOf(settings, lines);
      break;
    case 52:
      appendNamed(settings, K("FinishingZFoldValue"), kZFoldNames, lines);
      addHolePunchOf(settings, lines);
      break;
    default: break;
  }
}

}  // namespace

// Prints each note that is present as a string, under a localized title; an empty string still
// gets its line.
void addJobNotes(CFDictionaryRef settings, CFMutableArrayRef lines) {
  // The temporary Text releases its string at the end of this statement, so the heading survives
  // only through the array's own retain.
  CFArrayAppendValue(lines, Text(CFSTR("JobNotes")));
  for (const auto& row : kJobNotesRows) {
    CFStringRef value = stringOf(settings, row.key);
    if (!value) continue;
    Text title(row.title), colon(CFSTR(":"));
    appendLine(lines, CFSTR("\t\t%@%@%@"), CFStringRef(title), CFStringRef(colon), value);
  }
  endSection(lines);
}

void addJobSetup(CFDictionaryRef settings, CFMutableArrayRef lines) {
  CFArrayAppendValue(lines, Text(CFSTR("Job Setup")));
  SInt32 duplex = 0;
  // The number may be present without the map knowing it, so the key is tested as well before a
  // line is written.
  if (numberOf(settings, K("FinishingDuplex"), &duplex))
    if (CFStringRef key = LocalizedKeyForTicketValue(DuplexMap, duplex)) appendValueLine(lines, CFSTR("Duplex"), key);
  // The stock is a nested dictionary; without one the section has no paper group at all.
  if (CFDictionaryRef stock = dictionaryOf(settings, K("JobLevelStock"))) addStock(stock, lines);
  endSection(lines);
}

void addOutput(CFDictionaryRef settings, CFMutableArrayRef lines) {
  CFArrayAppendValue(lines, Text(CFSTR("Output")));
  SInt32 value = 0;
  if (numberOf(settings, K("FinishingSlipSheet"), &value))
    appendValueLine(lines, CFSTR("SlipSheet"), value == 0 ? CFSTR("Off") : CFSTR("On"));
  if (numberOf(settings, K("FinishingOptions"), &value)) {
    // Written before the option is examined, because the finishing lines are indented one level
    // deeper and belong under it.
    appendGroupLine(lines, CFSTR("Stapling/Finishing"));
    addFinishing(settings, value, lines);
  }
  addOutputLocation(settings, lines);
  endSection(lines);
}

// Values 2 and 3 share the text "TopTray". A number outside the table, such as 7, prints no line,
// not even the title.
void addOutputLocation(CFDictionaryRef settings, CFMutableArrayRef lines) {
  SInt32 value = 0;
  if (!numberOf(settings, K("FinishingOutputDestination"), &value)) return;
  if (const _SummaryName* row = findName(kOutputLocationNames, value))
    appendValueLine(lines, CFSTR("Output Location"), row->name);
}

void addImageAdjustment(CFDictionaryRef settings, CFMutableArrayRef lines) {
  CFArrayAppendValue(lines, Text(CFSTR("Image Adjustment")));
  if (CFDictionaryRef shift = dictionaryOf(settings, K("ImageShiftOptionsJob"))) {
    _IS_Options options{};
    // Set before the ticket is read, so that an option the call below does not fill in stays
    // marked as unset and is not left at zero.
    options.option = kSettingMapUnsetValue;
    ImageShiftSetOptionsFromTicket(&options, shift);
    if (const _SummaryName* row = findName(kImageShiftNames, options.option))
      appendValueLine(lines, CFSTR("ImageShift"), row->name);
  }
  SInt32 rotation = 0;
  // Zero is a real value here, shown as the printer default, so presence is decided by numberOf
  // and not by testing the number.
  if (numberOf(settings, K("AdvancedRotateImage180"), &rotation))
    if (const _SummaryName* row = findName(kRotationNames, rotation)) appendValueLine(lines, CFSTR("Rotation"), row->name);
  endSection(lines);
}

// Serves single, double and centre staples alike, because their values do not overlap in the one
// table: 5 to 8, 10 to 13 and 26 to 29.
void addStaple(long staple, CFMutableArrayRef lines) { appendPositionLine(lines, findName(kStapleNames, staple)); }

// Takes either a stored hole-punch value or a finishing option from 32 to 35, as both use the same
// numbers.
void addHolePunch(long holePunch, CFMutableArrayRef lines) {
  appendPositionLine(lines, findName(kHolePunchNames, holePunch));
}

void addSpecialPages(CFDictionaryRef, CFMutableArrayRef lines) { endSection(lines); }
void addHLColor(CFDictionaryRef, CFMutableArrayRef lines) { endSection(lines); }
void addColor(CFDictionaryRef, CFMutableArrayRef lines) { endSection(lines); }
void addImageQuality(CFDictionaryRef, CFMutableArrayRef lines) { endSection(lines); }

// The array is checked only here; the section functions append without a test, so a direct caller
// must pass a valid one. NULL settings are accepted: the headings and separators are still
// written, without values. Lines are added after what the array already holds, so a second call
// with the same array repeats the summary.
void buildSummaryText(CFDictionaryRef settings, CFMutableArrayRef lines) {
  if (!lines) return;
  addJobNotes(settings, lines);
  addJobSetup(settings, lines);
  addOutput(settings, lines);
  addImageAdjustment(settings, lines);
  addSpecialPages(settings, lines);
  addHLColor(settings, lines);
  addColor(settings, lines);
  addImageQuality(settings, lines);
}
