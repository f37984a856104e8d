// The job-ticket import, feature mapping (see JoticImportFeature.h).
//
// Process-wide state (owned here): gJOTICNestingKind.
#include "jotic/JoticImportFeature.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/SystemFacts.h"
#include "services/TicketAccess.h"
#include "stock/StockMaps.h"
#include "stock/StockMenu.h"


namespace {

// A constant path, split at compile time.
#define PATH(text)                                    \
  ([]() -> const JOTICPath& {                         \
    static constexpr JOTICPath kPath(text);           \
    return kPath;                                     \
  }())

// The level the rules are writing at. The rules read it here instead of getting it as an argument;
// nestedPass sets it around a page's features and puts the old value back.
SInt32 gJOTICNestingKind = 0;

// The rules only distinguish job level from everything else; the three page kinds behave alike in
// the name lookup and in the level tests.
enum : SInt32 { kNestingJob = 0, kNestingCover = 2, kNestingInsert = 3, kNestingException = 4 };

// Where a feature's keys live.
enum class Place {
  Ticket,      // directly in the ticket; at the job level only
  JobOrPage,   // a single value with a job-level and a page-level name
  Stock,       // the stock dictionary
  JobType,     // "com.orvel.print.JobType"; job level only
  Forms,       // "com.orvel.print.BackgroundFormsOptions"; job level only
  ImageShift,  // the image-shift dictionary
  Highlight,   // the highlight-colour dictionary
  FullColor,   // the full-colour dictionary
  ColorCast    // "FCColorCast" inside the full-colour dictionary
};

// The job-level and page-level names of the job-or-page targets.
struct JobOrPageName {
  CFStringRef job;
  CFStringRef page;
};
// The job column must have the same text as the key macros below, since levelName looks the keys
// up in it. A key missing here has no page-level name, and its rules therefore do nothing inside a
// page.
const JobOrPageName kJobOrPageNames[] = {
    {CFSTR("com.orvel.print.JobLevelStock"), CFSTR("Stock")},
    {CFSTR("com.orvel.print.FinishingDuplex"), CFSTR("SidesImaged")},
    {CFSTR("com.orvel.print.FinishingOutputColor"), CFSTR("OutputColor")},
    {CFSTR("com.orvel.print.HalftoneScreen"), CFSTR("HalftoneScreen")},
    {CFSTR("com.orvel.print.LightenDarken"), CFSTR("LightenDarken")},
    {CFSTR("com.orvel.print.Antialiasing"), CFSTR("Antialiasing")},
    {CFSTR("com.orvel.print.ImageShiftOptionsJob"), CFSTR("com.orvel.print.ImageShiftOptionsPage")},
    {CFSTR("com.orvel.print.HighlightColorOptionsJob"), CFSTR("HighlightColorOptionsPage")},
    {CFSTR("com.orvel.print.FullColorOptions"), CFSTR("FullColorOptionsPage")},
};

// Translates a job-level key for the current level. Inside a cover,
// "com.orvel.print.FinishingDuplex" becomes "SidesImaged", while "com.orvel.print.JobType" gives
// null, meaning that it has no place there. At job level the key comes back unchanged.
CFStringRef levelName(CFStringRef jobName) {
  if (!jobName || gJOTICNestingKind == kNestingJob) return jobName;
  // The rules' keys are the same constants as the table's (CFSTR makes one
  // string per text), so the first pass finds them without comparing text.
  for (const JobOrPageName& names : kJobOrPageNames)
    if (names.job == jobName) return names.page;
  // The second pass compares the text, for a key that is equal to a table entry but is a different
  // string object.
  for (const JobOrPageName& names : kJobOrPageNames)
    if (CFEqual(names.job, jobName)) return names.page;
  return nullptr;
}

// The rules name their keys by these job-level constants at every level; levelName turns them into
// page-level names where that is needed.
#define STOCK CFSTR("com.orvel.print.JobLevelStock")
#define SIDES CFSTR("com.orvel.print.FinishingDuplex")
#define OUTPUT_COLOR CFSTR("com.orvel.print.FinishingOutputColor")
#define HALFTONE CFSTR("com.orvel.print.HalftoneScreen")
#define LIGHTEN_DARKEN CFSTR("com.orvel.print.LightenDarken")
#define ANTIALIASING CFSTR("com.orvel.print.Antialiasing")
#define IMAGE_SHIFT CFSTR("com.orvel.print.ImageShiftOptionsJob")
#define HIGHLIGHT CFSTR("com.orvel.print.HighlightColorOptionsJob")
#define FULL_COLOR CFSTR("com.orvel.print.FullColorOptions")
#define JOB_TYPE CFSTR("com.orvel.print.JobType")
#define FORMS CFSTR("com.orvel.print.BackgroundFormsOptions")
#define FINISHING_OPTIONS CFSTR("com.orvel.print.FinishingOptions")

// A dictionary under the key when it takes changes, else NULL.
CFMutableDictionaryRef existingDictionary(CFMutableDictionaryRef dict, CFStringRef key) {
  // A dictionary that is there but cannot be changed is answered like a missing one, so the caller
  // goes on to the path that makes or replaces it.
  const void* value = dict && key ? CFDictionaryGetValue(dict, key) : nullptr;
  return PlatformDictionaryIsMutable(value) ? static_cast<CFMutableDictionaryRef>(const_cast<void*>(value)) : nullptr;
}

// Where a place's dictionary stands in the target: the dictionary that
// holds it (the target, or the full-colour dictionary for the colour cast,
// which is made when make says so) and its key; no key for Ticket and
// JobOrPage, whose keys lie in the target itself.
struct PlaceSpot {
  CFMutableDictionaryRef parent;
  CFStringRef key;
};

// make matters for the colour cast alone, because its parent is itself a dictionary inside the
// target. The other places lie directly in the target, so finding their spot changes nothing.
PlaceSpot placeSpot(CFMutableDictionaryRef target, Place place, bool make) {
  switch (place) {
    case Place::Ticket:
    case Place::JobOrPage: break;
    case Place::Stock: return {target, levelName(STOCK)};
    case Place::JobType: return {target, JOB_TYPE};
    case Place::Forms: return {target, FORMS};
    case Place::ImageShift: return {target, levelName(IMAGE_SHIFT)};
    case Place::Highlight: return {target, levelName(HIGHLIGHT)};
    case Place::FullColor: return {target, levelName(FULL_COLOR)};
    case Place::ColorCast: {
      CFStringRef fullColor = levelName(FULL_COLOR);
      // Without make the parent can be null when the target has no full-colour dictionary yet;
      // existingDictionary accepts that and so does the test in adoptOrCopy.
      return {make ? CFDictionaryGetDictionaryOrCreate(target, fullColor) : existingDictionary(target, fullColor),
              CFSTR("FCColorCast")};
    }
  }
  return {target, nullptr};
}

// The dictionary of a place in the target, created on first use; the
// target itself for Ticket and JobOrPage. With make false, only one the
// target has already (NULL where one would be made, or would replace what
// stands under its key).
CFMutableDictionaryRef placeDictionary(CFMutableDictionaryRef target, Place place, bool make = true) {
  // These two have no dictionary of their own, and placeSpot would answer a null key for them.
  if (place == Place::Ticket || place == Place::JobOrPage) return target;
  const PlaceSpot spot = placeSpot(target, place, make);
  return make ? CFDictionaryGetDictionaryOrCreate(spot.parent, spot.key) : existingDictionary(spot.parent, spot.key);
}

// Whether a place's features run at the current nesting kind.
bool placeRunsHere(Place place, CFStringRef key) {
  // Must agree with runsNested, which picks the rules for the nested plan by the same places.
  if (gJOTICNestingKind == kNestingJob) return true;
  switch (place) {
    case Place::Ticket:
    case Place::JobType:
    case Place::Forms: return false;
    // A job-or-page rule depends on its single key, so the key is looked up. The dictionary places
    // below need no lookup, since each of them has a page-level name in the table.
    case Place::JobOrPage: return levelName(key) != nullptr;
    default: return true;
  }
}

// The caller owns the result and releases it. Keys and values put into it are retained by it.
CFMutableDictionaryRef newDictionary() {
  return CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
}

// A key that the destination already has is overwritten, so what was read last from the file wins.
void copyInto(CFMutableDictionaryRef destination, CFDictionaryRef source) {
  const CFIndex count = CFDictionaryGetCount(source);
  std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(source, keys.data(), values.data());
  for (CFIndex i = 0; i < count; ++i) CFDictionarySetValue(destination, keys[i], values[i]);
}

// Puts a place's collected keys into the target: the collection itself
// becomes the place's dictionary when the target has nothing under its key
// (what placeDictionary would make, with the keys copied in the same
// order), else they are copied into what placeDictionary answers.
void adoptOrCopy(CFMutableDictionaryRef target, Place place, CFMutableDictionaryRef keys) {
  // Asked with make true, so for a colour cast the surrounding full-colour dictionary is created
  // here if needed.
  const PlaceSpot spot = placeSpot(target, place, true);
  // Anything under the key, even something that is not a changeable dictionary, leads to the
  // copying path below.
  if (spot.parent && spot.key && !CFDictionaryGetValue(spot.parent, spot.key)) {
    // The target takes its own reference to the collection; the caller still releases the one it
    // has.
    CFDictionarySetValue(spot.parent, spot.key, keys);
    return;
  }
  if (CFMutableDictionaryRef destination = placeDictionary(target, place)) copyInto(destination, keys);
}

// On failure value is left as the caller set it, so a preset default survives.
bool hasNumber(CFDictionaryRef dict, CFStringRef key, SInt32* value = nullptr) {
  SInt32 read = 0;
  if (!GetCFIndexFromCFDictionary(dict, key, &read)) return false;
  if (value) *value = read;
  return true;
}

// The element's text as a whole number of 32 bits; false when missing or
// not a number.
bool elementInteger(xmlNodePtr element, SInt32* value) {
  const char* text = nullptr;
  return JOTICImportNodeText(element, &text) && JOTICImportParseInteger(text, value);
}

// A missing element and an unreadable number look the same in the answer. Rules that must tell
// them apart look for the node themselves, as resolution does.
bool integerAt(xmlNodePtr first, const JOTICPath& path, SInt32* value) {
  return elementInteger(JOTICImportGetNode(first, path), value);
}

// Reports and nothing more: the import goes on, and the caller leaves the value out.
void refused(const char* what, const std::string& why) {
  std::fprintf(stderr, "JOTIC import: %s refused: %s\n", what, why.c_str());
}

// ---- One-to-one features ------------------------------------------------------

enum class FollowUp { None, SaveJobName, PagesPerSubset, ImageShift, FormCreateName, FormMergeName, CustomColor };

// One table row for a feature whose value moves from one element to one key. The three keys are
// where a keyword's code, a number or a name is stored; a null key marks a kind of value the row
// does not store.
struct OneToOneRow {
  JOTICPath path;
  JOTICPath otherPath;  // tried when path gives no value that is used
  Place place;
  CFStringRef keywordKey;
  const _JOTICKeywordMap* map;
  CFStringRef numberKey;
  CFStringRef nameKey;
  FollowUp followUp;
  // An extra test for a name before it is accepted, null for most rows; the save location uses it.
  JOTICNameCheck check;
};

// Runs once per row, after both paths have been tried. scratch is either the place's real
// dictionary or the collection that will become it, so keys written to it end up beside the value;
// keys meant for elsewhere go to the context's target.
void runFollowUp(FollowUp followUp, bool used, CFMutableDictionaryRef scratch, _JOTICImportFeatureContext* context) {
  switch (followUp) {
    case FollowUp::None: break;
    case FollowUp::SaveJobName:
      if (used) CFDictionarySetValue(scratch, CFSTR("UseJobName"), kCFBooleanFalse);
      break;
    case FollowUp::PagesPerSubset:
      // A subset size has no effect by itself in the ticket's terms here, so the switch for
      // subsets is written along with it.
      if (used) WriteTicketValue(context->target, CFSTR("com.orvel.print.FinishingOffsetEnableSubset"), 1);
      break;
    case FollowUp::ImageShift:
      if (used) {
        // The shift's number alone is not stored without its companions: the precision flag and
        // Option 1 go into the same dictionary.
        CFDictionarySetValue(scratch, CFSTR("FullPrecision"), kCFBooleanTrue);
        WriteTicketValue(scratch, CFSTR("Option"), 1);
      }
      break;
    case FollowUp::FormCreateName:
      // The row collects into the forms dictionary, but the job type belongs to a different one,
      // so it is fetched from the target. This rule stands late in the table and so replaces a job
      // type written by SaveJob or HoldJob.
      if (used) WriteTicketValue(CFDictionaryGetDictionaryOrCreate(context->target, JOB_TYPE), CFSTR("JobType"), 9);
      break;
    case FollowUp::FormMergeName:
      // The file has a form to merge with (the element is there).
      WriteTicketValue(scratch, CFSTR("UseExistingForm"), 2);
      break;
    case FollowUp::CustomColor:
      // A custom colour is colour 10 with its name.
      if (CFDictionaryContainsKey(scratch, CFSTR("CustomColor"))) WriteTicketValue(scratch, CFSTR("Color"), 10);
      break;
  }
}

// Applies one table row in four steps: decide whether anything is to be done at this level, choose
// where to write, try the first path and then the second, and finally run the follow-up and hand
// over what was collected.
void runOneToOne(const _JOTICFeatureFacts& feature, _JOTICImportFeatureContext* context, const OneToOneRow& row) {
  // The key only matters for job-or-page rows, all of which have a keyword key; for other places
  // the place alone decides.
  if (!placeRunsHere(row.place, row.keywordKey ? row.keywordKey : row.numberKey)) return;
  xmlNodePtr element = JOTICImportGetNode(context->node, row.path);
  // Looked up early just when the first element is missing, because the test below needs to know
  // whether the file has either of them.
  xmlNodePtr other = !element && row.otherPath ? JOTICImportGetNode(context->node, row.otherPath) : nullptr;
  // Only a job-level key directly in the ticket takes its default when the
  // file lacks the element; a dictionary is made only for what the file has.
  const bool defaults = gJOTICNestingKind == kNestingJob && (row.place == Place::Ticket || row.place == Place::JobOrPage);
  // Inside a page nothing takes a default, so a page stores only what its own part of the file
  // says.
  if (!element && !other && !defaults) return;
  // Only job-or-page keys are translated. The keys of a dictionary place are the same at both
  // levels; there it is the dictionary's own name that changes.
  CFStringRef keywordKey = row.place == Place::JobOrPage ? levelName(row.keywordKey) : row.keywordKey;
  CFStringRef numberKey = row.place == Place::JobOrPage ? levelName(row.numberKey) : row.numberKey;

  // Keys directly in the target go there, and so do a dictionary's keys
  // when the target has the dictionary already (in the order they are
  // written, as a copy would add them). Otherwise they are collected
  // first, so that the dictionary is made only when there are any. A
  // custom colour is known by its name being written here, so it is
  // collected apart when the stock has one already.
  const bool direct = row.place == Place::Ticket || row.place == Place::JobOrPage;
  CFMutableDictionaryRef destination = direct ? context->target : placeDictionary(context->target, row.place, false);
  if (destination && row.followUp == FollowUp::CustomColor && CFDictionaryContainsKey(destination, CFSTR("CustomColor")))
    destination = nullptr;
  // From here on scratch is the place to write. It is owned by this function only when destination
  // is null, which is what the end of the function tests before releasing it.
  CFMutableDictionaryRef scratch = destination ? destination : newDictionary();
  // element can be null here: at job level for the keys that take a default, or when only the
  // second path was found.
  bool used = JOTICImportFeatureOneToOneAt(feature, scratch, element, keywordKey, row.map, numberKey, row.nameKey,
                                           row.check);
  if (!used && row.otherPath) {
    // The first element exists but gave nothing usable, so the second path has not been looked up
    // yet. For HoldJob this means a bad ".job-hold-until" still lets the one in the save
    // disposition count.
    if (element) other = JOTICImportGetNode(context->node, row.otherPath);
    used = JOTICImportFeatureOneToOneAt(feature, scratch, other, keywordKey, row.map, numberKey, row.nameKey,
                                        row.check);
  }
  // Comes before the collection is handed over, so that keys added by the follow-up are counted
  // and moved with the rest.
  runFollowUp(row.followUp, used, scratch, context);
  if (destination) return;
  // An empty collection is dropped, so an element whose value was rejected does not leave an empty
  // dictionary in the ticket.
  if (CFDictionaryGetCount(scratch) > 0) adoptOrCopy(context->target, row.place, scratch);
  CFRelease(scratch);
}

// ---- Stock features -----------------------------------------------------------

// The stock features read the media collection; a page or job without one
// gets no stock dictionary.
bool hasMedia(const _JOTICImportFeatureContext* context) {
  // Looks for the collection at the level of the context's node, so a page is judged by its own
  // media collection and does not see the job's.
  return JOTICImportGetNode(context->node, PATH(".media-col")) != nullptr;
}

// Makes the dictionary if it is missing, so call it only once there is something to store.
CFMutableDictionaryRef stockDictionary(_JOTICImportFeatureContext* context) {
  return placeDictionary(context->target, Place::Stock);
}

// The table ends at the row with a null key.
bool sizeOffered(SInt32 code) {
  for (const _SettingMap* row = StockSizeMap; row->key; ++row)
    if (row->value == code) return true;
  return false;
}

// Tries the exact size codes first and falls back to a custom size within the printer's limits.
// With a media collection present, "Size" is written in every case, as the unset value if neither
// fits.
void stockSize(const _JOTICFeatureFacts&, _JOTICImportFeatureContext* context) {
  if (!hasMedia(context)) return;
  SInt32 size = kJOTICUnset;
  SInt32 x = 0, y = 0;
  // Both dimensions are read before either is judged, so that a file with just one of them can be
  // reported below.
  const bool hasX = integerAt(context->node, PATH(".media-col.media-size.x-dimension"), &x);
  const bool hasY = integerAt(context->node, PATH(".media-col.media-size.y-dimension"), &y);
  CFMutableDictionaryRef stock = stockDictionary(context);
  if (hasX && hasY && x > 0 && y > 0) {
    const SInt32 code = StockSizeCodeForExactDimensions(x, y);
    // A code that is known but not in the size table is not used; such dimensions still get their
    // chance as a custom size.
    if (code != kJOTICUnset && sizeOffered(code)) {
      size = code;
    } else {
      float minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
      GetMediaLimits(&minWidth, &minHeight, &maxWidth, &maxHeight);
      // The limits come in points and the file counts hundredths of a millimetre. One point is
      // 25.4 / 72 = 0.35278 mm, or 35.278 hundredths, so a width of 612 points becomes 21590, that
      // is 215.9 mm.
      constexpr double kHundredthsOfMMPerPoint = 3.5277777777777777 * 10;
      // The limits themselves are allowed. Dimensions outside them store no width or length and
      // leave the size unset, without a message.
      if (x >= minWidth * kHundredthsOfMMPerPoint && x <= maxWidth * kHundredthsOfMMPerPoint &&
          y >= minHeight * kHundredthsOfMMPerPoint && y <= maxHeight * kHundredthsOfMMPerPoint) {
        // Stored in the file's unit, unconverted; only the comparison above used the factor.
        WriteTicketValue(stock, CFSTR("Width"), x);
        WriteTicketValue(stock, CFSTR("Length"), y);
        size = kStockSizeCustom;
      }
    }
  } else if (hasX || hasY) {
    refused("media size", "its dimensions must be positive whole numbers");
  }
  WriteTicketValue(stock, CFSTR("Size"), size);
}

// The explicit media type has priority. Only without that element do the recycled and pre-printed
// elements count, in this order, and for them it is enough to be present.
void stockType(const _JOTICFeatureFacts& feature, _JOTICImportFeatureContext* context) {
  if (!hasMedia(context)) return;
  SInt32 type = kJOTICUnset, modulus = kJOTICUnset;
  CFStringRef customType = nullptr;
  if (xmlNodePtr element = JOTICImportGetNode(context->node, PATH(".media-col.media-type"))) {
    const JOTICSyntaxKind syntax = JOTICImportGetNodeSyntaxKind(element);
    CFTypeRef value = JOTICImportFeatureNodeValue(element, syntax, feature);
    if (value && syntax == JOTICSyntaxKind::Keyword) {
      JOTICKeywordMapValue(JOTICMediaTypeMap, static_cast<CFStringRef>(value), &type);
    } else if (value && syntax == JOTICSyntaxKind::Name) {
      // A name that is no keyword is a custom type. 7 is the code without an order count, and 6
      // below the code with one.
      type = 7;
      // Needs its own reference, because value is released a few lines further down while the name
      // is stored only at the end.
      customType = static_cast<CFStringRef>(CFRetain(value));
    }
    if (value) CFRelease(value);
    xmlNodePtr count = JOTICImportGetNode(context->node, PATH(".media-col.media-order-count"));
    // The order count is looked at only beside a media type, and one with another syntax than a
    // number is passed over without a message.
    if (count && JOTICImportGetNodeSyntaxKind(count) == JOTICSyntaxKind::Number) {
      SInt32 read = 0;
      if (elementInteger(count, &read) && read >= 0) {
        modulus = read;
        // For a type named "Tabs" with a count of 5 this ends as Type 6, Modulus 5 and CustomType
        // "Tabs". A type that came from a keyword keeps its code and just gains the modulus.
        if (type == 7) type = 6;
      } else {
        refused("media order count", "it must be a whole number, not negative");
      }
    }
  } else if (JOTICImportGetNode(context->node, PATH(".media-col.media-recycled"))) {
    type = 10;
  } else if (JOTICImportGetNode(context->node, PATH(".media-col.media-pre-printed"))) {
    type = 3;
  }
  // Only what the file gives is stored: the unset value is no type and no
  // count, and a custom type name only comes with a named type.
  if (type == kJOTICUnset) return;
  CFMutableDictionaryRef stock = stockDictionary(context);
  WriteTicketValue(stock, CFSTR("Type"), type);
  if (modulus != kJOTICUnset) WriteTicketValue(stock, CFSTR("Modulus"), modulus);
  if (customType) {
    CFDictionarySetValue(stock, CFSTR("CustomType"), customType);
    CFRelease(customType);
  }
}

void stockDescription(const _JOTICFeatureFacts& feature, _JOTICImportFeatureContext* context) {
  xmlNodePtr element = JOTICImportGetNode(context->node, PATH(".media-col.media-description"));
  // Both tests come before the text is read, so a page without a description leaves no trace in
  // the ticket.
  if (!element || !hasMedia(context)) return;
  const char* text = nullptr;
  if (!JOTICImportNodeText(element, &text)) return;
  // Judged as a name when the profile describes one, else taken as it is.
  CFTypeRef value = feature.nameSyntax ? JOTICImportFeatureNodeValue(element, JOTICSyntaxKind::Name, feature)
                                      : CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
  if (!value) {
    refused("media description", "it is not a valid name");
    return;
  }
  CFDictionarySetValue(stockDictionary(context), CFSTR("Description"), value);
  CFRelease(value);
}

// The file counts holes while the ticket has codes: 0 holes give 1 and 3 holes give 2. A missing
// or unreadable count stores nothing, but 2 or 4 holes store the unset value.
void stockPunch(const _JOTICFeatureFacts&, _JOTICImportFeatureContext* context) {
  if (!hasMedia(context)) return;
  SInt32 holes = -1;
  if (!integerAt(context->node, PATH(".media-col.media-hole-count"), &holes)) return;
  // Other hole counts have no code: the printer's default.
  WriteTicketValue(stockDictionary(context), CFSTR("Punched"), holes == 0 ? 1 : holes == 3 ? 2 : kJOTICUnset);
}

// A coating side: absent, not coated, or coated with a value.
struct Coating {
  bool present = false;
  bool coated = false;
  SInt32 value = kJOTICUnset;
};

// Declared ahead because the facts lie in the plan, which is built from the rule table and so can
// only be defined after these functions.
const _JOTICFeatureFacts& coatingTypeFacts();

// Reads one side and reduces it to the three cases. An element whose value the profile does not
// accept is treated as if the side were absent.
Coating coatingAt(xmlNodePtr first, const JOTICPath& path) {
  Coating side;
  xmlNodePtr element = JOTICImportGetNode(first, path);
  if (!element) return side;
  const JOTICSyntaxKind syntax = JOTICImportGetNodeSyntaxKind(element);
  // Judged against the coating type feature, not against the feature whose rule is running: the
  // elements carry coating names.
  CFTypeRef value = JOTICImportFeatureNodeValue(element, syntax, coatingTypeFacts());
  if (!value) return side;
  side.present = true;
  // A value without an entry in the coating table leaves the side present but not coated, which is
  // how an explicit uncoated side comes out.
  side.coated = CFGetTypeID(value) == CFStringGetTypeID() &&
                JOTICKeywordMapValue(JOTICMediaCoatingTypeMap, static_cast<CFStringRef>(value), &side.value);
  CFRelease(value);
  return side;
}

// Combines the sides into one code: front only 2, both 3, back only 4, both stated and uncoated 1.
// The ticket has one coating type for the sheet, so with two coated sides the front's is stored.
void stockCoating(const _JOTICFeatureFacts&, _JOTICImportFeatureContext* context) {
  if (!hasMedia(context)) return;
  const Coating front = coatingAt(context->node, PATH(".media-col.media-front-coating"));
  const Coating back = coatingAt(context->node, PATH(".media-col.media-back-coating"));
  SInt32 sides = kJOTICUnset, coating = kJOTICUnset;
  if (front.coated) {
    sides = back.coated ? 3 : 2;
    coating = front.value;
  } else if (back.coated) {
    sides = 4;
    coating = back.value;
  } else if (front.present && back.present) {
    sides = 1;
  }
  // Without either side nothing is stored; past this point both keys are written, even if one or
  // both are unset.
  if (!front.present && !back.present) return;
  CFMutableDictionaryRef stock = stockDictionary(context);
  WriteTicketValue(stock, CFSTR("SidesCoated"), sides);
  WriteTicketValue(stock, CFSTR("kCoatingType"), coating);
}

// ---- Finishing features -------------------------------------------------------

// Every "value" of every "finishings" set of the collection, in file order
// (a file may hold the coil punch's set and the other finishings' set).
template <typename Visit>
void forEachFinishingValue(const _JOTICImportFeatureContext* context, Visit visit) {
  // Visits each set with that name rather than only the first one found, and within a set just the
  // direct children, so a "value" nested more deeply is not seen.
  JOTICImportForEachNamed(context->node, PATH(".finishings").name(0), [&](xmlNodePtr set) {
    for (xmlNodePtr value = set->children; value; value = value->next)
      if (value->type == XML_ELEMENT_NODE && value->name && !std::strcmp(reinterpret_cast<const char*>(value->name), "value"))
        visit(value);
  });
}

// A keyword ID of the feature for the node, or NULL (the caller releases).
CFStringRef finishingKeyword(const _JOTICFeatureFacts& feature, xmlNodePtr node) {
  // Takes only values that the element itself declares as keywords. Anything else is released here
  // and comes back as null, so the caller has something to release only when the result is not
  // null.
  const JOTICSyntaxKind syntax = JOTICImportGetNodeSyntaxKind(node);
  CFTypeRef value = JOTICImportFeatureNodeValue(node, syntax, feature);
  if (value && (syntax != JOTICSyntaxKind::Keyword || CFGetTypeID(value) != CFStringGetTypeID())) {
    CFRelease(value);
    value = nullptr;
  }
  return static_cast<CFStringRef>(value);
}

// One keyword with the ticket key and code it stands for. The arrays have no length of their own:
// a row with a null keyword ends them and must stay last.
struct FinishingKind {
  CFStringRef keyword;
  CFStringRef key;
  SInt32 value;
};

#define STAPLE1 CFSTR("com.orvel.print.FinishingStaple1Value")
#define STAPLE2 CFSTR("com.orvel.print.FinishingStaple2Value")
#define STAPLE_CENTER CFSTR("com.orvel.print.FinishingStapleCenterValue")
#define FOLD CFSTR("com.orvel.print.FinishingFoldValue")
#define ZFOLD CFSTR("com.orvel.print.FinishingZFoldValue")
#define PUNCH CFSTR("com.orvel.print.FinishingHolePunchValue")
#define PUNCH_COUNT CFSTR("com.orvel.print.FinishingHolePunchOptions")
#define BIND CFSTR("com.orvel.print.FinishingBindValue")

// The three staple groups have separate keys, so codes from different groups can stand in the
// ticket together. ComputeFinishingOptionKey later derives the one finishing option from the keys
// that are set.
const FinishingKind kStapleKinds[] = {
    {CFSTR("1StapleTopLeft"), STAPLE1, 5},      {CFSTR("1StapleBottomLeft"), STAPLE1, 6},
    {CFSTR("1StapleTopRight"), STAPLE1, 7},     {CFSTR("1StapleBottomRight"), STAPLE1, 8},
    {CFSTR("2StaplesLeft"), STAPLE2, 10},       {CFSTR("2StaplesTop"), STAPLE2, 11},
    {CFSTR("2StaplesBottom"), STAPLE2, 12},     {CFSTR("2StaplesRight"), STAPLE2, 13},
    {CFSTR("1StapleLeft"), STAPLE_CENTER, 26},  {CFSTR("1StapleTop"), STAPLE_CENTER, 27},
    {CFSTR("1StapleBottom"), STAPLE_CENTER, 28}, {CFSTR("1StapleRight"), STAPLE_CENTER, 29},
    {nullptr, nullptr, 0}};
// The half Z-folds have their own key because they can be combined with staples and punching. Code
// 53 is the one fold that ComputeFinishingOptionKey treats differently from the rest.
const FinishingKind kFoldKinds[] = {
    {CFSTR("BiFoldSingleInside"), FOLD, 41},      {CFSTR("BiFoldSingleOutside"), FOLD, 42},
    {CFSTR("BiFoldMultiple"), FOLD, 43},          {CFSTR("BiFoldMultipleAndStaple"), FOLD, 53},
    {CFSTR("CFoldInside"), FOLD, 45},             {CFSTR("CFoldOutside"), FOLD, 46},
    {CFSTR("ZFoldInside"), FOLD, 47},             {CFSTR("ZFoldOutside"), FOLD, 48},
    {CFSTR("ZFoldHalfLeft"), ZFOLD, 38},          {CFSTR("ZFoldHalfRight"), ZFOLD, 39},
    {nullptr, nullptr, 0}};
// Where the holes are and how many there are come from two features with separate keys; only the
// location takes part in the choice of the finishing option.
const FinishingKind kPunchLocationKinds[] = {{CFSTR("Left"), PUNCH, 32},   {CFSTR("Top"), PUNCH, 33},
                                             {CFSTR("Bottom"), PUNCH, 34}, {CFSTR("Right"), PUNCH, 35},
                                             {nullptr, nullptr, 0}};
const FinishingKind kPunchCountKinds[] = {{CFSTR("Two"), PUNCH_COUNT, 3}, {CFSTR("Three"), PUNCH_COUNT, 4},
                                          {CFSTR("Four"), PUNCH_COUNT, 5}, {nullptr, nullptr, 0}};
const FinishingKind kBindKinds[] = {{CFSTR("Left"), BIND, 15}, {CFSTR("Right"), BIND, 16}, {nullptr, nullptr, 0}};

// Later values overwrite earlier ones; only the kinds the file sets are
// stored.
void finishingKinds(const _JOTICFeatureFacts& feature, _JOTICImportFeatureContext* context, const FinishingKind* kinds) {
  // Finishing applies to the whole job, so inside a page the function returns before it reads
  // anything.
  if (gJOTICNestingKind != kNestingJob) return;
  // Runs over the values once per feature; a keyword that belongs to another finishing feature
  // matches no row here and is ignored. "1StapleTopLeft" followed by "1StapleTopRight" leaves 7
  // under the staple key, as both rows share it.
  forEachFinishingValue(context, [&](xmlNodePtr node) {
    CFStringRef keyword = finishingKeyword(feature, node);
    if (!keyword) return;
    for (const FinishingKind* kind = kinds; kind->keyword; ++kind)
      if (CFEqual(kind->keyword, keyword)) WriteTicketValue(context->target, kind->key, kind->value);
    CFRelease(keyword);
  });
}

// These five exist because a rule takes a plain function with two arguments; each supplies its own
// table to the shared code.
void finishingStaple(const _JOTICFeatureFacts& f, _JOTICImportFeatureContext* c) { finishingKinds(f, c, kStapleKinds); }
void finishingFold(const _JOTICFeatureFacts& f, _JOTICImportFeatureContext* c) { finishingKinds(f, c, kFoldKinds); }
void finishingPunchLocation(const _JOTICFeatureFacts& f, _JOTICImportFeatureContext* c) { finishingKinds(f, c, kPunchLocationKinds); }
void finishingPunchCount(const _JOTICFeatureFacts& f, _JOTICImportFeatureContext* c) { finishingKinds(f, c, kPunchCountKinds); }
void finishingBind(const _JOTICFeatureFacts& f, _JOTICImportFeatureContext* c) { finishingKinds(f, c, kBindKinds); }

// The custom finishing's text stands where the export writes it.
void finishingCustom(const _JOTICFeatureFacts& feature, _JOTICImportFeatureContext* context) {
  if (gJOTICNestingKind != kNestingJob) return;
  xmlNodePtr element = JOTICImportGetNode(context->node, PATH(".finishings-col.finishing-template"));
  if (!element) return;
  const JOTICSyntaxKind syntax = JOTICImportGetNodeSyntaxKind(element);
  CFTypeRef value = JOTICImportFeatureNodeValue(element, syntax, feature);
  if (!value) return;
  // The option is written together with the text, so a value of another syntax changes neither of
  // them.
  if (CFGetTypeID(value) == CFStringGetTypeID() && syntax == JOTICSyntaxKind::Name) {
    CFDictionarySetValue(context->target, CFSTR("com.orvel.print.FinishingCustom"), value);
    // Written straight to the option key. ComputeFinishingOptionKey starts from this 22 and
    // replaces it when the ticket also has a staple, punch, fold or bind code.
    WriteTicketValue(context->target, FINISHING_OPTIONS, 22);
  }
  CFRelease(value);
}

void finishingWBL(const _JOTICFeatureFacts& feature, _JOTICImportFeatureContext* context) {
  if (gJOTICNestingKind != kNestingJob) return;
  forEachFinishingValue(context, [&](xmlNodePtr node) {
    CFStringRef keyword = finishingKeyword(feature, node);
    if (!keyword) return;
    // Like the custom finishing, this sets the option itself and has no key of its own, so a later
    // staple or fold code takes its place when the option is computed.
    if (CFEqual(keyword, CFSTR("WBL"))) WriteTicketValue(context->target, FINISHING_OPTIONS, 3);
    CFRelease(keyword);
  });
}

// ---- Other features -----------------------------------------------------------

void resolution(const _JOTICFeatureFacts& feature, _JOTICImportFeatureContext* context) {
  // Without the element nothing is written. With it the key is written in any case, as the unset
  // value when the pair below is not recognised.
  if (gJOTICNestingKind != kNestingJob || !JOTICImportGetNode(context->node, PATH(".printer-resolution"))) return;
  SInt32 cross = 0, feed = 0;
  // The answers are not tested: a part that cannot be read stays 0 or fails to match, so no pair
  // below applies.
  integerAt(context->node, PATH(".printer-resolution.cross-feed"), &cross);
  integerAt(context->node, PATH(".printer-resolution.feed-direction"), &feed);
  CFDictionaryRef keywords = feature.keywordSyntax;
  // A resolution counts only if the profile lists it as a keyword, so a pair the table knows may
  // still end as unset on a given printer.
  auto offered = [&](CFStringRef id) { return keywords && CFDictionaryContainsKey(keywords, id); };
  SInt32 value = kJOTICUnset;
  // The order of the two numbers matters: cross-feed 1200 with feed 600 gives 3, while 600 with
  // 1200 matches no line.
  if (cross == 300 && feed == 300 && offered(CFSTR("300x300"))) value = 1;
  else if (cross == 600 && feed == 600 && offered(CFSTR("600x600"))) value = 2;
  else if (cross == 1200 && feed == 600 && offered(CFSTR("1200x600"))) value = 3;
  else if (cross == 1200 && feed == 1200 && offered(CFSTR("1200x1200"))) value = 4;
  WriteTicketValue(context->target, CFSTR("com.orvel.print.Resolution"), value);
}

void tonerSaver(const _JOTICFeatureFacts&, _JOTICImportFeatureContext* context) {
  if (gJOTICNestingKind != kNestingJob) return;
  const char* text = nullptr;
  // The comparison runs only when text was found, so text is not used while null. At job level a
  // boolean is written each time: a missing element or any text other than "standard" stores
  // false.
  const bool standard = JOTICImportNodeText(JOTICImportGetNode(context->node, PATH(".toner-saver")), &text) &&
                        std::strcmp(text, "standard") == 0;
  CFDictionarySetValue(context->target, CFSTR("com.orvel.print.TonerSaver"), standard ? kCFBooleanTrue : kCFBooleanFalse);
}

void offset(const _JOTICFeatureFacts& feature, _JOTICImportFeatureContext* context) {
  if (gJOTICNestingKind != kNestingJob) return;
  // The walk starts at the first "value" and goes on through its siblings, whatever their names;
  // finishingKeyword sorts out what does not fit.
  xmlNodePtr first = JOTICImportGetNode(context->node, PATH(".job-offset.value"));
  SInt32 value = kJOTICUnset;
  for (xmlNodePtr node = first; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    CFStringRef keyword = finishingKeyword(feature, node);
    if (!keyword) continue;
    if (CFEqual(keyword, CFSTR("None"))) value = 2;
    else if (CFEqual(keyword, CFSTR("Set"))) value = (value == 4 || value == 5) ? 5 : 3;
    else if (CFEqual(keyword, CFSTR("Subset"))) value = (value == 3 || value == 5) ? 5 : 4;
    CFRelease(keyword);
  }
  // A file without an offset leaves the printer's default.
  if (value != kJOTICUnset) WriteTicketValue(context->target, CFSTR("com.orvel.print.FinishingOffset"), value);
}

// The background form's offsets: hundredths of a millimetre in the file,
// kept in the record's own unit (tenths of a millimetre, "Inches" 0).
void formShift(const _JOTICFeatureFacts& feature, _JOTICImportFeatureContext* context, const JOTICPath& path, CFStringRef key) {
  if (gJOTICNestingKind != kNestingJob || !JOTICImportGetNode(context->node, path)) return;
  // The value is first read into a dictionary of its own, because it has to be converted before it
  // may enter the forms dictionary.
  CFMutableDictionaryRef scratch = newDictionary();
  JOTICImportFeatureOneToOneAt(feature, scratch, JOTICImportGetNode(context->node, path), nullptr, nullptr, key, nullptr);
  SInt32 hundredths = 0;
  // A value the profile rejected leaves the collection without the key, and then no forms
  // dictionary is made.
  if (hasNumber(scratch, key, &hundredths)) {
    CFMutableDictionaryRef forms = placeDictionary(context->target, Place::Forms);
    // Rounds halves away from zero: 1255 hundredths become 126 tenths and -1255 become -126.
    // Dividing by 10.0 keeps the fraction that the rounding needs.
    const SInt32 tenths = static_cast<SInt32>(std::lround(hundredths / 10.0));
    WriteTicketValue(forms, key, tenths);
    WriteTicketValue(forms, CFSTR("Inches"), 0);
  }
  CFRelease(scratch);
}
void formShiftX(const _JOTICFeatureFacts& f, _JOTICImportFeatureContext* c) { formShift(f, c, PATH(".forms-col.value.forms-x-image-shift"), CFSTR("X1")); }
void formShiftY(const _JOTICFeatureFacts& f, _JOTICImportFeatureContext* c) { formShift(f, c, PATH(".forms-col.value.forms-y-image-shift"), CFSTR("Y1")); }

// Applies every feature of the profile to a page's dictionary at the
// nesting kind, restoring the kind it found.
void applyPlanned(const std::vector<struct Planned>& planned, _JOTICImportFeatureContext* context);
// Declared here with applyPlanned because the nested passes come before the rule table they depend
// on.
const std::vector<struct Planned>& nestedPlan();

void nestedPass(_JOTICImportFeatureContext* context, xmlNodePtr first, CFMutableDictionaryRef page, SInt32 kind) {
  // The saved value is restored at the end rather than set to job level, so the function leaves
  // the kind as it was whoever calls it.
  const SInt32 saved = gJOTICNestingKind;
  gJOTICNestingKind = kind;
  // Same document, but paths now start at first and results go into page. This is why the rules
  // can run unchanged for a job and for a page.
  _JOTICImportFeatureContext nested{context->document, first, page};
  applyPlanned(nestedPlan(), &nested);
  gJOTICNestingKind = saved;
}

// Every "value" of the set at path, and the nodes after it.
template <typename Visit>
void forEachValue(const _JOTICImportFeatureContext* context, const JOTICPath& path, Visit visit) {
  // The path has to end in "value", since the walk goes on along the siblings of the node it
  // finds.
  for (xmlNodePtr node = JOTICImportGetNode(context->node, path); node; node = node->next)
    if (node->type == XML_ELEMENT_NODE && node->name && !std::strcmp(reinterpret_cast<const char*>(node->name), "value"))
      visit(node);
}

// A list of special pages: each "value" of the set gives two whole numbers
// (a page and an end page or a count), which must reach their minimum and,
// for a range, not end before they start; the list is stored also when it
// is empty.
struct PageListRule {
  JOTICPath set;
  // This path and the second one are searched from the children of each value, not from the job.
  JOTICPath firstPath;
  CFStringRef firstKey;
  SInt32 firstMinimum;
  JOTICPath secondPath;
  CFStringRef secondKey;
  SInt32 secondMinimum;
  bool range;
  CFStringRef listKey;
  // The kind under which the page's own features are applied once its numbers are accepted.
  SInt32 nestingKind;
  const char* what;
  const char* rule;
};

// A single page is a range with equal ends: 5 to 5 passes, 5 to 3 is refused because the end lies
// before the start, and 0 to 3 because pages count from 1.
const PageListRule kExceptionList = {".page-overrides.value", ".pages.value.lower-bound", CFSTR("StartPage"), 1,
                                     ".pages.value.upper-bound", CFSTR("EndPage"), 1, true,
                                     CFSTR("com.orvel.print.SpecialPages.ExceptionList"), kNestingException,
                                     "page exception",
                                     "its pages must be a range of whole numbers from 1, ending at or after its start"};
// An insert before the first page (after page 0) is kept.
const PageListRule kInsertList = {".insert-sheet.value", ".insert-after-page-number", CFSTR("StartPage"), 0,
                                  ".insert-count", CFSTR("Quantity"), 1, false,
                                  CFSTR("com.orvel.print.SpecialPages.InsertList"), kNestingInsert, "insert",
                                  "its page must be a whole number from 0 and its count one from 1"};

void pageList(_JOTICImportFeatureContext* context, const PageListRule& rule) {
  // Lists belong to the job; this also keeps a page's features from starting another list inside
  // it.
  if (gJOTICNestingKind != kNestingJob) return;
  CFMutableArrayRef list = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  forEachValue(context, rule.set, [&](xmlNodePtr value) {
    SInt32 first = 0, second = 0;
    // The numbers are read before the limits are tested, in one condition, so each fault gives the
    // same message and a value that failed to parse is not compared.
    if (!integerAt(value->children, rule.firstPath, &first) || !integerAt(value->children, rule.secondPath, &second) ||
        first < rule.firstMinimum || second < rule.secondMinimum || (rule.range && second < first)) {
      refused(rule.what, rule.rule);
      // Leaves only this entry out, as the return ends the visit and not the loop; the following
      // entries are still taken.
      return;
    }
    CFMutableDictionaryRef page = newDictionary();
    WriteTicketValue(page, rule.firstKey, first);
    WriteTicketValue(page, rule.secondKey, second);
    // The page's features are added after its numbers, into the same dictionary. If nothing else
    // is set for the page, it stays in the list with the two numbers.
    nestedPass(context, value->children, page, rule.nestingKind);
    CFArrayAppendValue(list, page);
    // The array holds its own reference by now, so the one from newDictionary is given back.
    CFRelease(page);
  });
  // Replaces a list that was there before rather than adding to it.
  CFDictionarySetValue(context->target, rule.listKey, list);
  CFRelease(list);
}
void pageExceptions(const _JOTICFeatureFacts&, _JOTICImportFeatureContext* c) { pageList(c, kExceptionList); }
void pageInserts(const _JOTICFeatureFacts&, _JOTICImportFeatureContext* c) { pageList(c, kInsertList); }

// The cover types, in the order given; any other text is 1.
struct CoverType {
  // The text is compared exactly, including case.
  const char* text;
  SInt32 sidesImaged;
};
const CoverType kCoverTypes[] = {{"print-none", 1}, {"print-front", 2}, {"print-back", 3}, {"print-both", 4}};

void cover(_JOTICImportFeatureContext* context, const JOTICPath& path, CFStringRef key) {
  if (gJOTICNestingKind != kNestingJob) return;
  xmlNodePtr element = JOTICImportGetNode(context->node, path);
  if (!element) return;
  // Made before anything is known about the cover's content: the element alone is enough for the
  // ticket to have a cover.
  CFMutableDictionaryRef page = CFDictionaryGetDictionaryOrCreate(context->target, key);
  if (!page) return;
  // Must come before the cover type is read. The Duplex rule also writes "SidesImaged" inside a
  // page, and the cover type written afterwards is meant to have the last word.
  nestedPass(context, element->children, page, kNestingCover);
  if (xmlNodePtr type = JOTICImportGetNode(element->children, PATH(".cover-type"))) {
    // An element with an unknown or unreadable text therefore counts as "print-none", whereas a
    // cover without the element keeps what the nested pass wrote.
    SInt32 sides = 1;
    const char* text = nullptr;
    if (JOTICImportNodeText(type, &text))
      for (const CoverType& row : kCoverTypes)
        if (!std::strcmp(row.text, text)) sides = row.sidesImaged;
    WriteTicketValue(page, CFSTR("SidesImaged"), sides);
  }
}
void coverFront(const _JOTICFeatureFacts&, _JOTICImportFeatureContext* c) { cover(c, PATH(".cover-front"), CFSTR("com.orvel.print.SpecialPages.FrontCover")); }
void coverBack(const _JOTICFeatureFacts&, _JOTICImportFeatureContext* c) { cover(c, PATH(".cover-back"), CFSTR("com.orvel.print.SpecialPages.BackCover")); }

// ---- The rule table -------------------------------------------------------------

// A rule reads its feature through what is kept about it.
typedef void (*RuleFunction)(const _JOTICFeatureFacts& feature, _JOTICImportFeatureContext* context);

// Either function is set and row is ignored, or function is null and row says what to do.
struct Rule {
  const char* featureID;
  RuleFunction function;  // NULL: the one-to-one row
  OneToOneRow row;
};

// The common row: no second path, no follow-up and no extra check. Features that need one of these
// are written out in full in the table.
#define ONE(id, path, place, kwKey, map, numKey, nameKey) \
  {id, nullptr, {path, nullptr, Place::place, kwKey, map, numKey, nameKey, FollowUp::None, nullptr}}
// The row is filled with nulls just to complete the initialiser; it is not read when a function is
// set.
#define RULE(id, function) {id, function, {nullptr, nullptr, Place::Ticket, nullptr, nullptr, nullptr, nullptr, FollowUp::None, nullptr}}
#define CK(key) CFSTR(key)

Boolean saveLocationCheck(CFStringRef location) { return JOTICImportSaveLocationIsSafe(location); }

// In the order features are applied: the one-to-one rows, the one-to-one
// features with a follow-up, the stock, finishing and other features.
const Rule kRules[] = {
    ONE("OutputColor", ".color-effects-type", JobOrPage, OUTPUT_COLOR, JOTICColorEffectsMap, nullptr, nullptr),
    ONE("Duplex", ".sides", JobOrPage, SIDES, JOTICSidesMap, nullptr, nullptr),
    ONE("OutputDestination", ".output-bin", Ticket, CK("com.orvel.print.FinishingOutputDestination"),
        JOTICOutputDestinationMap, nullptr, nullptr),
    ONE("StockWeight", ".media-col.media-weight-metric", Stock, CK("Weight"), JOTICMediaWeightMetricMap, CK("Weight"),
        nullptr),
    {"StockColor", nullptr,
     {".media-col.media-color", nullptr, Place::Stock, CK("Color"), JOTICMediaColorMap, nullptr, CK("CustomColor"),
      FollowUp::CustomColor, nullptr}},
    ONE("StockGrain", ".media-col.media-grain", Stock, CK("kGrain"), JOTICMediaGrainMap, nullptr, nullptr),
    ONE("StockFinish", ".media-col.media-tooth", Stock, CK("Finish"), JOTICMediaFinishMap, nullptr, nullptr),
    ONE("SaveJob", ".job-save-disposition.save-disposition", JobType, CK("JobType"), JOTICJobTypeMap, nullptr, nullptr),
    // The export writes the hold at the job level; older files have it in
    // the save disposition.
    {"HoldJob", nullptr,
     {".job-hold-until", ".job-save-disposition.job-hold-until", Place::JobType, CK("JobType"), JOTICJobTypeMap, nullptr,
      nullptr, FollowUp::None, nullptr}},
    ONE("SaveJobFormat", ".job-save-disposition.save-info.value.save-document-format", JobType, CK("MediaType"),
        JOTICSaveFormatMap, nullptr, nullptr),
    {"SaveJobLocation", nullptr,
     {".job-save-disposition.save-info.value.save-location", nullptr, Place::JobType, nullptr, nullptr, nullptr,
      CK("SavedJobLocation"), FollowUp::None, saveLocationCheck}},
    ONE("SlipSheets", ".separator-sheets.separator-sheets-type", Ticket, CK("com.orvel.print.FinishingSlipSheet"),
        JOTICSlipSheetMap, nullptr, nullptr),
    ONE("HalftoneScreen", ".halftone-graphics", JobOrPage, HALFTONE, JOTICHalftoneScreenMap, nullptr, nullptr),
    ONE("LightenDarken", ".adjust-bw-darkness-value", JobOrPage, LIGHTEN_DARKEN, JOTICLightenDarkenMap, LIGHTEN_DARKEN,
        nullptr),
    ONE("Antialiasing", ".anti-aliasing", JobOrPage, ANTIALIASING, JOTICAntialiasingMap, nullptr, nullptr),
    ONE("Rotation", ".page-rotation", Ticket, CK("com.orvel.print.AdvancedRotateImage180"), JOTICRotationMap, nullptr,
        nullptr),
    ONE("LumoraEmulation", ".adjust-bw-darkness-mode", Ticket, CK("com.orvel.print.LumoraEmulation"), JOTICEmulationMap,
        nullptr, nullptr),
    ONE("OutputOrder", ".page-delivery", Ticket, CK("com.orvel.print.OutputOrder"), JOTICOutputOrderMap, nullptr,
        nullptr),
    ONE("OPISubstitution", ".opi-image-insertion", Ticket, CK("com.orvel.print.OPISubsitution"),
        JOTICOPISubstitutionMap, nullptr, nullptr),
    ONE("OPIPrescan", ".opi-image-pre-scan", Ticket, CK("com.orvel.print.OPIPrescan"), JOTICOPIPrescanMap, nullptr,
        nullptr),
    ONE("BannerMessage", ".job-sheet-message", Ticket, nullptr, nullptr, nullptr,
        CK("com.orvel.print.JobNotesSheetMessage")),
    ONE("RecipientName", ".job-recipient-name", Ticket, nullptr, nullptr, nullptr, CK("com.orvel.print.JobNotesRecipient")),
    ONE("JobStartMessage", ".job-message-to-operator", Ticket, nullptr, nullptr, nullptr,
        CK("com.orvel.print.JobNotesMessage")),
    ONE("AdditionalNotes", ".job-accounting-data", Ticket, nullptr, nullptr, nullptr,
        CK("com.orvel.print.JobNotesAdditionalInfo")),
    ONE("JobName", ".job-name", Ticket, nullptr, nullptr, nullptr, CK("com.orvel.print.JobNotesJobName")),
    ONE("SenderName", ".requesting-user-name", Ticket, nullptr, nullptr, nullptr, CK("com.orvel.print.JobNotesSenderName")),
    ONE("HighlightPrintingColor", ".highlight-colorant", Highlight, CK("HiglightPrintingColor"),
        JOTICHighlightPrintingColorMap, nullptr, nullptr),
    ONE("HighlightMappingColor", ".highlight-map-color", Highlight, CK("HighlightMappingColor"), JOTICHighlightColorMap,
        nullptr, nullptr),
    ONE("HighlightMappingAlgorithm", ".highlight-map", Highlight, CK("HighlightMappingAlgorithm"),
        JOTICHighlightMappingAlgorithmMap, nullptr, nullptr),
    ONE("HighlightMismatchAction", ".highlight-colorant-mismatch", Highlight, CK("HighlightMismatchAction"),
        JOTICHighlightMismatchMap, nullptr, nullptr),
    ONE("ColorTRC", ".trc.trc-name", FullColor, nullptr, nullptr, nullptr, CK("FCTRC")),
    ONE("ColorOutputGraphicRendering", ".rendering-intent-graphics", FullColor, CK("GraphicRendering"),
        JOTICRenderingMap, nullptr, nullptr),
    ONE("ColorOutputImageRendering", ".rendering-intent-images", FullColor, CK("ImageRendering"), JOTICRenderingMap,
        nullptr, nullptr),
    ONE("ColorOutputTextRendering", ".rendering-intent-text", FullColor, CK("TextRendering"), JOTICRenderingMap, nullptr,
        nullptr),
    ONE("ColorLightness", ".adjust-lightness", FullColor, CK("FCLightness"), JOTICDefaultOnlyMap, CK("FCLightness"),
        nullptr),
    ONE("ColorSaturation", ".adjust-saturation", FullColor, CK("FCSaturation"), JOTICDefaultOnlyMap, CK("FCSaturation"),
        nullptr),
    ONE("ColorContrast", ".adjust-contrast", FullColor, CK("FCContrast"), JOTICDefaultOnlyMap, CK("FCContrast"), nullptr),
    ONE("ColorCastCyanRed", ".adjust-cyan-red", ColorCast, CK("FCCyanRed"), JOTICDefaultOnlyMap, CK("FCCyanRed"),
        nullptr),
    ONE("ColorCastMagentaGreen", ".adjust-magenta-green", ColorCast, CK("FCMagentaGreen"), JOTICDefaultOnlyMap,
        CK("FCMagentaGreen"), nullptr),
    ONE("ColorCastYellowBlue", ".adjust-yellow-blue", ColorCast, CK("FCYellowBlue"), JOTICDefaultOnlyMap,
        CK("FCYellowBlue"), nullptr),
    ONE("ColorRGBSourceProfileImages", ".undefined-source-rgb-images", FullColor, CK("RGBImagesProfile"),
        JOTICRGBSourceProfileMap, nullptr, CK("RGBImagesProfile")),
    ONE("ColorRGBSourceProfileTextAndGraphics", ".undefined-source-rgb-text", FullColor, CK("RGBTextAndGraphicsProfile"),
        JOTICRGBSourceProfileMap, nullptr, CK("RGBTextAndGraphicsProfile")),
    ONE("ColorCMYKSourceProfileImages", ".undefined-source-cmyk-images", FullColor, CK("CMYKImagesProfile"),
        JOTICCMYKSourceProfileMap, nullptr, CK("CMYKImagesProfile")),
    ONE("ColorCMYKSourceProfileTextAndGraphics", ".undefined-source-cmyk-text", FullColor,
        CK("CMYKTextAndGraphicsProfile"), JOTICCMYKSourceProfileMap, nullptr, CK("CMYKTextAndGraphicsProfile")),
    ONE("ColorGraySourceProfileImages", ".undefined-source-gray-images", FullColor, nullptr, JOTICDefaultOnlyMap, nullptr,
        CK("GrayImagesProfile")),
    ONE("ColorGraySourceProfileTextAndGraphics", ".undefined-source-gray-text", FullColor, nullptr, JOTICDefaultOnlyMap,
        nullptr, CK("GrayTextAndGraphicsProfile")),
    ONE("ColorTrapping", ".trapping", FullColor, CK("FCTrapping"), JOTICOnOffMap, nullptr, nullptr),
    ONE("ColorTrappingLength", ".trap-width-fast", FullColor, CK("FCTrappingFastDirection"), JOTICDefaultOnlyMap,
        CK("FCTrappingFastDirection"), nullptr),
    ONE("ColorTrappingWidth", ".trap-width-slow", FullColor, CK("FCTrappingSlowDirection"), JOTICDefaultOnlyMap,
        CK("FCTrappingSlowDirection"), nullptr),
    ONE("ColorBlackOverprint", ".black-overprint", FullColor, CK("FCBlackOverprint"), JOTICOnOffMap, nullptr, nullptr),
    ONE("FormMergeCycle", ".forms-col.value.form-cycle-start", Forms, nullptr, nullptr, CK("CyclePages"), nullptr),
    RULE("FormMergeShiftX", formShiftX),
    RULE("FormMergeShiftY", formShiftY),
    {"SaveJobName", nullptr,
     {".job-save-disposition.save-info.value.save-name", nullptr, Place::JobType, nullptr, nullptr, nullptr,
      CK("SavedJobName"), FollowUp::SaveJobName, nullptr}},
    // The export writes the count as a set of one value.
    {"PagesPerSubset", nullptr,
     {".pages-per-subset.value", ".pages-per-subset", Place::Ticket, nullptr, nullptr,
      CK("com.orvel.print.FinishingOffsetPagesPerSubset"), nullptr, FollowUp::PagesPerSubset, nullptr}},
    {"ImageShiftSide1X", nullptr,
     {".x-side1-image-shift", nullptr, Place::ImageShift, nullptr, nullptr, CK("X1"), nullptr, FollowUp::ImageShift,
      nullptr}},
    {"ImageShiftSide1Y", nullptr,
     {".y-side1-image-shift", nullptr, Place::ImageShift, nullptr, nullptr, CK("Y1"), nullptr, FollowUp::ImageShift,
      nullptr}},
    {"ImageShiftSide2X", nullptr,
     {".x-side2-image-shift", nullptr, Place::ImageShift, nullptr, nullptr, CK("X2"), nullptr, FollowUp::ImageShift,
      nullptr}},
    {"ImageShiftSide2Y", nullptr,
     {".y-side2-image-shift", nullptr, Place::ImageShift, nullptr, nullptr, CK("Y2"), nullptr, FollowUp::ImageShift,
      nullptr}},
    {"ColorOutputProfile", nullptr,
     {".color-destination-profile-front", ".color-destination-profile-back", Place::FullColor, CK("DestinationProfile"),
      JOTICDestinationProfileMap, nullptr, CK("DestinationProfile"), FollowUp::None, nullptr}},
    {"FormCreateName", nullptr,
     {".form-save.form-save-info.value.form-save-name", nullptr, Place::Forms, nullptr, nullptr, nullptr,
      CK("NewFormString"), FollowUp::FormCreateName, nullptr}},
    {"FormMergeName", nullptr,
     {".forms-col.value.form-name", nullptr, Place::Forms, nullptr, nullptr, nullptr, CK("MergeWithString"),
      FollowUp::FormMergeName, nullptr}},
    RULE("StockSize", stockSize),
    RULE("StockType", stockType),
    RULE("StockDescription", stockDescription),
    RULE("StockPunch", stockPunch),
    RULE("StockCoating", stockCoating),
    RULE("FinishingStaple", finishingStaple),
    RULE("FinishingFold", finishingFold),
    RULE("FinishingPunchLocation", finishingPunchLocation),
    RULE("FinishingPunchCount", finishingPunchCount),
    RULE("FinishingBind", finishingBind),
    RULE("FinishingCustom", finishingCustom),
    RULE("FinishingNone", finishingWBL),
    RULE("FinishingWBL", finishingWBL),
    RULE("Resolution", resolution),
    RULE("TonerSaver", tonerSaver),
    RULE("Offset", offset),
    RULE("PageExceptions", pageExceptions),
    RULE("PageInserts", pageInserts),
    RULE("CoverFront", coverFront),
    RULE("CoverBack", coverBack),
};

// Finds the rule by its feature ID. The rank is its position in the table, and it is left
// untouched when there is no rule, which JOTICImportFeatureRank relies on.
const Rule* ruleFor(CFStringRef id, CFIndex* rank) {
  if (!id) return nullptr;
  // The table's IDs by name, made on first use (constant afterwards).
  static const std::unordered_map<std::string, size_t> kByID = [] {
    std::unordered_map<std::string, size_t> byID;
    // An ID that stood twice in the table would keep its first position, because emplace does not
    // replace.
    for (size_t i = 0; i < sizeof kRules / sizeof kRules[0]; ++i) byID.emplace(kRules[i].featureID, i);
    return byID;
  }();
  std::string name;
  // The direct pointer saves a copy but may be null for a perfectly good string, so the buffer
  // below is a regular path and not an error case.
  if (const char* text = CFStringGetCStringPtr(id, kCFStringEncodingUTF8)) {
    name = text;
  } else {
    char buffer[128];
    // Fails for an ID that needs more than 127 bytes. The table has none that long, so no rule is
    // missed by answering null.
    if (!CFStringGetCString(id, buffer, sizeof buffer, kCFStringEncodingUTF8)) return nullptr;
    name = buffer;
  }
  auto found = kByID.find(name);
  if (found == kByID.end()) return nullptr;
  if (rank) *rank = static_cast<CFIndex>(found->second);
  return &kRules[found->second];
}

// Whether a rule's keys have a page-level name, so that it runs inside a
// cover, insert or page exception.
bool runsNested(const Rule& rule) {
  // The stock functions are the ones that write through a place with a page-level name. The other
  // rule functions return at once inside a page, so listing them would only cost time; a new
  // function that should work in pages must be added here.
  if (rule.function)
    return rule.function == stockSize || rule.function == stockType || rule.function == stockDescription ||
           rule.function == stockPunch || rule.function == stockCoating;
  // Decided from the place alone, not from the current level, because the plan is made once and
  // then used at every level.
  switch (rule.row.place) {
    case Place::Ticket:
    case Place::JobType:
    case Place::Forms: return false;
    case Place::JobOrPage: return true;
    default: return true;
  }
}

struct Planned {
  // Points into the constant rule table, so it needs no care about lifetime, unlike the facts
  // below.
  const Rule* rule;
  CFIndex rank;
  JOTICFactsRef<_JOTICFeatureFacts> facts;  // what is kept about the feature
};

// The profile's features with a rule, in the rule table's order: those of
// the job-template attributes, those of the operation attributes (the job's
// name and sender) and those that run inside a page. Made again when the
// profile changes (the features belong to the profile).
struct Plan {
  // Tells an unmade plan from one that was made for a profile whose generation happens to be 0.
  bool made = false;
  UInt32 generation = 0;
  // nested is not separate from the others: a rule that also runs inside pages is listed there in
  // addition to its place in job or operation.
  std::vector<Planned> job, operation, nested;
  JOTICFactsRef<_JOTICFeatureFacts> coatingType;  // whose keywords the coating sides take
};
Plan gJOTICPlan;

// The returned reference is to the process-wide plan and changes its content when the profile
// does, so callers use it at once and do not store it.
const Plan& currentPlan() {
  const UInt32 generation = NimboProfileGeneration();
  if (gJOTICPlan.made && gJOTICPlan.generation == generation) return gJOTICPlan;
  // Built aside and moved into place at the end, so the process-wide plan is either the old one or
  // a finished new one.
  Plan plan;
  plan.made = true;
  plan.generation = generation;
  CFArrayRef features = NimboGetFeaturesWithPropertyAndValue(CFSTR("JOTIC"), kCFBooleanTrue);
  for (CFIndex i = 0; i < CFArrayGetCount(features); ++i) {
    NimboFeature feature = static_cast<NimboFeature>(CFArrayGetValueAtIndex(features, i));
    CFIndex rank = 0;
    const Rule* rule = ruleFor(NimboStringValue(feature, CFSTR("ID")), &rank);
    // A feature that the profile marks for the import but that has no rule is skipped without a
    // message.
    if (!rule) continue;
    const Planned planned{rule, rank, JOTICImportFeatureFacts(feature)};
    const bool operation = !std::strcmp(rule->featureID, "JobName") || !std::strcmp(rule->featureID, "SenderName");
    (operation ? plan.operation : plan.job).push_back(planned);
    // Tested for each rule apart from the choice above, so a stock feature lands in both job and
    // nested.
    if (runsNested(*rule)) plan.nested.push_back(planned);
  }
  CFRelease(features);
  plan.coatingType = JOTICImportFeatureFacts(NimboGetFeature(CFSTR("StockCoatingType")));
  // The order is needed because rules share keys and the later one wins. SaveJob, HoldJob and
  // FormCreateName all write "JobType" in the job type dictionary, and the table's order settles
  // which value stays, whatever order the profile lists them in.
  for (std::vector<Planned>* list : {&plan.job, &plan.operation, &plan.nested})
    std::stable_sort(list->begin(), list->end(), [](const Planned& a, const Planned& b) { return a.rank < b.rank; });
  gJOTICPlan = std::move(plan);
  return gJOTICPlan;
}

// Asks for the current plan again; while a job's features are being applied this is the same plan,
// as its generation has not changed.
const std::vector<Planned>& nestedPlan() { return currentPlan().nested; }

// There are facts even when the profile has no such feature: a null feature gets facts too, so the
// pointer can be followed.
const _JOTICFeatureFacts& coatingTypeFacts() { return *currentPlan().coatingType.get(); }

void applyPlanned(const std::vector<Planned>& planned, _JOTICImportFeatureContext* context) {
  // No rule changes the profile, so the plan stays as it is meanwhile.
  for (const Planned& entry : planned) {
    if (entry.rule->function)
      entry.rule->function(*entry.facts.get(), context);
    else
      runOneToOne(*entry.facts.get(), context, entry.rule->row);
  }
}

}  // namespace

// Expects paths in the context to start at the job-template attributes, and the nesting kind to be
// job level, since many rules do nothing otherwise. A missing context or target is ignored.
void JOTICImportApplyJobFeatures(_JOTICImportFeatureContext* context) {
  if (context && context->target) applyPlanned(currentPlan().job, context);
}

// Handles just the job's name and the sender's, which the file keeps among the operation
// attributes, so the context needs a different start node from the one for the job features.
void JOTICImportApplyOperationFeatures(_JOTICImportFeatureContext* context) {
  if (context && context->target) applyPlanned(currentPlan().operation, context);
}

CFIndex JOTICImportFeatureRank(CFStringRef featureID) {
  // The number of rules serves as the rank of an ID without a rule, which places it after all that
  // have one.
  CFIndex rank = static_cast<CFIndex>(sizeof kRules / sizeof kRules[0]);
  ruleFor(featureID, &rank);
  return rank;
}

// Applies a single feature without the plan. The untyped arguments fit a CFArray applier, with the
// feature as the value and the import context as the pointer.
void JOTICImportFeature(const void* value, void* contextPointer) {
  NimboFeature feature = static_cast<NimboFeature>(value);
  auto* context = static_cast<_JOTICImportFeatureContext*>(contextPointer);
  if (!feature || !context || !context->target) return;
  const Rule* rule = ruleFor(NimboStringValue(feature, CFSTR("ID")), nullptr);
  if (!rule) return;
  // The handle has to live until the rule is done: for a feature that is not kept, it is the sole
  // owner of the facts.
  const JOTICFactsRef<_JOTICFeatureFacts> facts = JOTICImportFeatureFacts(feature);
  if (rule->function)
    rule->function(*facts.get(), context);
  else
    runOneToOne(*facts.get(), context, rule->row);
}

// For a list of features chosen by the caller, in any order. They are sorted as the plan sorts its
// own, so rules that share a key give the same result as in a full import.
void JOTICImportApplyFeatures(CFArrayRef features, _JOTICImportFeatureContext* context) {
  if (!features) return;
  struct Ranked {
    CFIndex rank;
    CFStringRef id;
    NimboFeature feature;
  };
  std::vector<Ranked> ranked;
  for (CFIndex i = 0; i < CFArrayGetCount(features); ++i) {
    NimboFeature feature = static_cast<NimboFeature>(CFArrayGetValueAtIndex(features, i));
    // Rank and ID are read once per feature, so the comparisons during sorting do not go back to
    // the profile.
    CFStringRef id = NimboStringValue(feature, CFSTR("ID"));
    ranked.push_back({JOTICImportFeatureRank(id), id, feature});
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    // Features without an ID come after those with one, and two without an ID count as equal,
    // which keeps the ordering consistent for the sort.
    if (!a.id || !b.id) return a.id != nullptr && b.id == nullptr;
    return CFStringCompare(a.id, b.id, 0) == kCFCompareLessThan;
  });
  for (const Ranked& entry : ranked) JOTICImportFeature(entry.feature, context);
}

// Reduces the separate finishing keys to the single option. The steps build on each other, as a
// later one sees what an earlier one chose, so their order is part of the result. Run it after the
// finishing rules have written their keys.
void ComputeFinishingOptionKey(CFMutableDictionaryRef settings) {
  if (!settings) return;
  SInt32 option = kJOTICUnset;
  // An option that is already stored, such as 22 for a custom finishing, is the starting value and
  // is written back if no key below replaces it.
  bool set = hasNumber(settings, FINISHING_OPTIONS, &option);
  // Also notes that something was set. A key holding the unset value counts as missing, so it
  // neither changes the option nor causes one to be written.
  auto has = [&](CFStringRef key, SInt32* value = nullptr) {
    SInt32 read = 0;
    if (!hasNumber(settings, key, &read) || read == kJOTICUnset) return false;
    if (value) *value = read;
    set = true;
    return true;
  };
  // Looks at the option chosen so far, so it is only meaningful between the staple steps and the
  // steps that replace their codes.
  auto stapled = [&] { return option == 4 || option == 9 || option == 25; };
  // With several staple keys present the last test wins: a corner staple and a double staple
  // together give 9.
  if (has(STAPLE1)) option = 4;
  if (has(STAPLE2)) option = 9;
  if (has(STAPLE_CENTER)) option = 25;
  // Staples with punching are 49 and punching alone is 30. Both codes are recognised again by the
  // next step.
  if (has(PUNCH)) option = stapled() ? 49 : 30;
  // The four combinations with a half Z-fold: with staples 51, with staples and punching 50, with
  // punching 52, alone 36. Staples and punching arrive here as 49, which stapled does not include,
  // so the first test does not catch them.
  if (has(ZFOLD)) option = stapled() ? 51 : option == 49 ? 50 : option == 30 ? 52 : 36;
  // Binding replaces whatever was combined before, and a fold in the next step replaces binding in
  // turn.
  if (has(BIND)) option = 14;
  SInt32 fold = 0;
  // Fold code 53, the multiple fold with staples, has the option 24 to itself; the other fold
  // codes share 40.
  if (has(FOLD, &fold)) option = fold == 53 ? 24 : 40;
  // A file that sets no finishing leaves the printer's default.
  if (set) WriteTicketValue(settings, FINISHING_OPTIONS, option);
}

// Accepts a location only if it consists of printable ASCII, begins with the repository's address
// and has no parent-directory segment. Any doubt gives false, and so does a null string.
Boolean JOTICImportSaveLocationIsSafe(CFStringRef location) {
  if (!location) return false;
  const CFIndex length = CFStringGetLength(location);
  std::vector<UniChar> units(static_cast<size_t>(length));
  CFStringGetCharacters(location, CFRangeMake(0, length), units.data());
  std::string text;
  for (UniChar unit : units) {
    // Allows 0x20 to 0x7e. This makes the narrowing below exact and turns away a location with
    // unescaped accented letters.
    if (unit < 0x20 || unit == 0x7f || unit > 0x7e) return false;
    text += static_cast<char>(unit);
  }
  static const std::string kRepository = "file:///job-repository/";
  // Compared with the text as written, so the prefix must match in case as well. The repository's
  // address alone, with nothing after it, passes.
  if (text.compare(0, kRepository.size(), kRepository) != 0) return false;
  // No segment may climb out of the repository, also when written escaped.
  std::string lowered;
  // Lowered for the search of escapes only, so that "%2E" and "%2e" are both found; the other
  // tests use the original text.
  for (char c : text) lowered += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // Unlike the plain dots below, an escaped pair is refused wherever it stands, even inside a
  // longer name such as "a%2e%2eb".
  for (const char* dots : {"%2e%2e", ".%2e", "%2e."})
    if (lowered.find(dots) != std::string::npos) return false;
  size_t start = kRepository.size();
  // Goes through the segments between slashes. "a..b" passes because a segment must equal ".." as
  // a whole, while "a/../b" is refused at its second segment. The last segment ends at the text's
  // end, and stepping past it ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    if (text.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}
