// The job-ticket export's adapters (see JoticAdapters.h).
#include "jotic/JoticAdapters.h"

#include <cmath>
#include <initializer_list>
#include <span>

#include "services/SettingMap.h"
#include "services/TicketAccess.h"
#include "stock/StockMaps.h"

namespace {

// ---- Reading the settings --------------------------------------------------------------

CFTypeRef value(CFDictionaryRef dict, CFStringRef k) { return dict ? CFDictionaryGetValue(dict, k) : NULL; }

// A signed 32-bit number under the key.
bool number(CFDictionaryRef dict, CFStringRef k, int32_t* out) { return GetCFIndexFromCFDictionary(dict, k, out); }

// The fallback also covers a value that cannot be read as a number. Callers that must tell absence
// apart pass kJoticUnset, or call number() directly.
int32_t numberOr(CFDictionaryRef dict, CFStringRef k, int32_t fallback) {
  int32_t n = fallback;
  return number(dict, k, &n) ? n : fallback;
}

// Returns NULL for a missing key, a null dictionary or another type, so nested groups can be read
// without separate tests. The result is borrowed from the settings.
CFDictionaryRef dictionary(CFDictionaryRef dict, CFStringRef k) {
  CFTypeRef v = value(dict, k);
  return v && CFGetTypeID(v) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(v) : NULL;
}

// The same rule as for dictionaries: a value of another type counts as absent.
CFArrayRef array(CFDictionaryRef dict, CFStringRef k) {
  CFTypeRef v = value(dict, k);
  return v && CFGetTypeID(v) == CFArrayGetTypeID() ? static_cast<CFArrayRef>(v) : NULL;
}

// Numbers are not turned into text here; a number under the key counts as no string.
CFStringRef string(CFDictionaryRef dict, CFStringRef k) {
  CFTypeRef v = value(dict, k);
  return v && CFGetTypeID(v) == CFStringGetTypeID() ? static_cast<CFStringRef>(v) : NULL;
}

// Compares with the single CFBoolean object, so a number 1 does not count as true. Use
// presentAndNotFalse where numbers should count as well.
bool isTrue(CFDictionaryRef dict, CFStringRef k) { return value(dict, k) == kCFBooleanTrue; }

// Present and neither false nor the number 0.
bool presentAndNotFalse(CFDictionaryRef dict, CFStringRef k) {
  // A value that number() cannot read counts as set; false and a readable 0 do not.
  CFTypeRef v = value(dict, k);
  if (!v || v == kCFBooleanFalse) return false;
  int32_t n = 0;
  return !number(dict, k, &n) || n != 0;
}

// An absent string gives nullopt while an empty one gives an empty string. Callers depend on the
// difference: value_or replaces only the absent one, and WriteJOTICJobNameAndUser falls back only
// on nullopt.
JoticString escaped(CFDictionaryRef dict, CFStringRef k, JoticEscapeLimits limits = {}) {
  CFStringRef s = string(dict, k);
  if (!s) return std::nullopt;
  return JoticEscape(s, limits);
}

// The settings keys ("com.orvel.print." and the name).
#define K(name) CFSTR("com.orvel.print." name)
// The print dialog's job name: never among the export's settings (not a
// "com.orvel" item), so the choices that take it find no name.
#define kJobNameKey CFSTR("com.apple.print.JobInfo.PMJobName")

// The two limits are separate, and npos, the largest size, leaves one of them open. These limits
// keep the second bound, kFormNameLimits the first.
constexpr JoticEscapeLimits kCustomNameLimits{std::string::npos, 30};
constexpr JoticEscapeLimits kAccountingLimits{std::string::npos, 79};
constexpr JoticEscapeLimits kFormNameLimits{255, std::string::npos};

// ---- Tables ----------------------------------------------------------------------------

struct Map {
  // The value as stored in the settings.
  int32_t from;
  // The code the job ticket carries for it.
  int32_t to;
};
using Maps = std::span<const Map>;

// Searches in table order and takes the first match. Without a match the output is left untouched,
// so callers can pass a record's field directly and keep its default for unknown values.
bool mapped(Maps maps, int32_t from, int32_t* to) {
  for (const Map& m : maps)
    if (m.from == from) {
      *to = m.to;
      return true;
    }
  return false;
}
// For callers that need a definite code for unknown values. Those that pass kJoticUnset for a
// missing key rely on it not appearing as a "from" value in the table.
int32_t mappedOr(Maps maps, int32_t from, int32_t fallback) {
  int32_t to = fallback;
  return mapped(maps, from, &to) ? to : fallback;
}

// Stock types: the media type and what the type implies.
enum class TypeName { None, CustomType, Fixed };
// One row for each stock type. What a row implies wins over the stock's own keys, because
// fillAttributes fills only the fields still at -1.
struct StockType {
  int32_t type;
  int32_t mediaType;
  // Where the custom type name comes from: nowhere, the stock's "CustomType" string, or the fixed
  // name in this row.
  TypeName nameFrom;
  // Must be set in rows with TypeName::Fixed, since fillType assigns it to a string; an empty name
  // is allowed.
  const char* name;
  // The order matters because the rows are positional. In the row for type 31 the values 219, 2, 1
  // are weight, sides coated and coating type.
  int32_t prePrinted, recycled, holeCount, weight, sidesCoated, coatingType, tooth;  // -1: not implied
};
// For example, type 12 gives media type 0 with weight 141, and type 26 gives media type 10 named
// "stationery2" with the same weight. Types without a row keep media type 13, set in fillType.
constexpr StockType kStockTypes[] = {
    {1, 0, TypeName::None, nullptr, -1, -1, -1, -1, -1, -1, -1},
    {2, 1, TypeName::None, nullptr, -1, -1, -1, -1, -1, -1, -1},
    {3, 6, TypeName::None, nullptr, 1, -1, -1, -1, -1, -1, -1},
    {4, 3, TypeName::None, nullptr, -1, -1, -1, -1, -1, -1, -1},
    {24, 3, TypeName::None, nullptr, -1, -1, -1, -1, -1, -1, -1},
    {5, 4, TypeName::None, nullptr, -1, -1, -1, -1, -1, -1, -1},
    {6, 10, TypeName::CustomType, nullptr, -1, -1, -1, -1, -1, -1, -1},
    {7, 10, TypeName::CustomType, nullptr, -1, -1, -1, -1, -1, -1, -1},
    {8, 8, TypeName::None, nullptr, -1, -1, -1, -1, -1, -1, -1},
    {9, 5, TypeName::None, nullptr, -1, -1, -1, -1, -1, -1, -1},
    {10, 7, TypeName::None, nullptr, -1, 1, -1, -1, -1, -1, -1},
    {11, 0, TypeName::None, nullptr, -1, -1, 3, -1, -1, -1, -1},
    {12, 0, TypeName::None, nullptr, -1, -1, -1, 141, -1, -1, -1},
    {45, 0, TypeName::None, nullptr, -1, -1, -1, 141, -1, -1, -1},
    {13, 12, TypeName::None, nullptr, -1, -1, -1, -1, -1, -1, -1},
    {14, 6, TypeName::None, nullptr, 2, -1, -1, -1, -1, -1, -1},
    {15, 10, TypeName::Fixed, "Custom1", -1, -1, -1, -1, -1, -1, -1},
    {16, 10, TypeName::Fixed, "Custom2", -1, -1, -1, -1, -1, -1, -1},
    {17, 10, TypeName::Fixed, "Custom3", -1, -1, -1, -1, -1, -1, -1},
    {18, 10, TypeName::Fixed, "Custom4", -1, -1, -1, -1, -1, -1, -1},
    {19, 10, TypeName::Fixed, "Custom5", -1, -1, -1, -1, -1, -1, -1},
    {20, 10, TypeName::Fixed, "Custom6", -1, -1, -1, -1, -1, -1, -1},
    {21, 10, TypeName::Fixed, "Custom7", -1, -1, -1, -1, -1, -1, -1},
    {22, 11, TypeName::None, nullptr, -1, -1, -1, -1, -1, -1, -1},
    {23, 10, TypeName::Fixed, "", -1, -1, -1, -1, -1, -1, -1},
    {25, 5, TypeName::None, nullptr, -1, -1, -1, 219, -1, -1, -1},
    {26, 10, TypeName::Fixed, "stationery2", -1, -1, -1, 141, -1, -1, -1},
    {27, 0, TypeName::None, nullptr, -1, -1, -1, 219, -1, -1, -1},
    {28, 10, TypeName::Fixed, "stationery2", -1, -1, -1, 219, -1, -1, -1},
    {29, 0, TypeName::None, nullptr, -1, -1, -1, -1, 2, 1, -1},
    {30, 10, TypeName::Fixed, "stationery2", -1, -1, -1, -1, 2, 1, -1},
    {31, 0, TypeName::None, nullptr, -1, -1, -1, 219, 2, 1, -1},
    {32, 10, TypeName::Fixed, "stationery2", -1, -1, -1, 219, 2, 1, -1},
    {33, 3, TypeName::None, nullptr, -1, -1, -1, 229, -1, -1, -1},
    {35, 0, TypeName::None, nullptr, -1, -1, -1, 229, -1, -1, -1},
    {36, 10, TypeName::Fixed, "stationery2", -1, -1, -1, 229, -1, -1, -1},
    {37, 0, TypeName::None, nullptr, -1, -1, -1, 229, 2, 1, -1},
    {38, 10, TypeName::Fixed, "stationery2", -1, -1, -1, 229, 2, 1, -1},
    {39, 5, TypeName::None, nullptr, -1, -1, -1, 229, -1, -1, -1},
    {40, 0, TypeName::None, nullptr, -1, -1, -1, -1, -1, -1, 3},
    {52, 13, TypeName::None, nullptr, -1, -1, -1, -1, -1, -1, -1},
    {53, 13, TypeName::None, nullptr, -1, -1, -1, -1, -1, -1, -1},
    {54, 13, TypeName::None, nullptr, -1, -1, -1, -1, -1, -1, -1},
    {55, 13, TypeName::None, nullptr, -1, -1, -1, -1, -1, -1, -1},
    {56, 13, TypeName::None, nullptr, -1, -1, -1, -1, -1, -1, -1},
};

// Stock colours: the media colour code; 10 takes "CustomColor", 14 to 21
// the fixed names below.
constexpr Map kStockColors[] = {{1, 1}, {2, 4}, {3, 3}, {4, 5},  {5, 2},   {6, 0},  {7, 6},
                                {8, 7}, {9, 8}, {11, 9}, {12, 10}, {13, 11}, {10, 12}};
// These colours have no code of their own: fillColor writes code 12 for them and tells them apart
// by name.
struct NamedColor {
  int32_t color;
  const char* name;
};
constexpr NamedColor kStockColorNames[] = {{14, "other"},   {15, "custom1"}, {16, "custom2"}, {17, "custom3"},
                                           {18, "custom4"}, {19, "custom5"}, {20, "custom6"}, {21, "custom7"}};

// Cover "SidesImaged" to cover types.
constexpr Map kCoverTypes[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
// Exception "SidesImaged" to sides codes.
constexpr Map kExceptionSides[] = {{1, 0}, {2, 1}, {3, 2}};

// Finishing: staple values to staple codes.
constexpr Map kStapleCodes[] = {{5, 0},   {6, 2},   {7, 1},   {8, 20},  {10, 3},  {11, 4},
                                {12, 5},  {13, 6},  {26, 16}, {27, 17}, {28, 18}, {29, 19}};
// Hole-punch options to hole counts (36 when the key is absent).
constexpr Map kHoleCounts[] = {{3, 35}, {4, 36}, {5, 37}};
// Hole-punch values to punch codes (as for option 30; options 49, 50 and
// 52 add value 49).
constexpr Map kPunchCodes[] = {{32, 31}, {33, 32}, {34, 33}, {35, 34}};
// Adds value 49 to the four plain punch values. Options with kPunch49 use this table, so a value
// 49 stored with option 30 writes no punch code.
constexpr Map kCombinedPunchCodes[] = {{32, 31}, {33, 32}, {34, 33}, {35, 34}, {49, 38}};
// Z-fold values to fold codes.
constexpr Map kZFoldCodes[] = {{38, 25}, {39, 26}};
// Booklet fold and staple (option 0).
constexpr Map kBookletFoldStapleFolds[] = {{7, 10}};
// Shares its input with the fold table above, but no value is in both: 7 writes a fold, 8 a
// staple, and any other value neither.
constexpr Map kBookletFoldStapleStaples[] = {{8, 7}};
// Bind values (option 14), tri-fold values (18) and fold values (24, 40).
constexpr Map kBindFolds[] = {{15, 13}, {16, 14}};
constexpr Map kTriFolds[] = {{19, 11}, {20, 12}};
// Value 53 is left out on purpose of lookup: it is found in kFoldStaples and writes a staple code
// instead of a fold.
constexpr Map kFolds[] = {{41, 21}, {42, 22}, {43, 23}, {44, 24}, {45, 27}, {46, 28}, {47, 29}, {48, 30}};
constexpr Map kFoldStaples[] = {{53, 7}};
// Punch-only options 32 to 35.
constexpr Map kPunchOptions[] = {{32, 31}, {33, 32}, {34, 33}, {35, 34}};

// What each finishing option writes.
enum FinishingParts : unsigned {
  // The bits can be combined, and JoticFinishingRecord tests each one separately. A new bit needs
  // its own test there, or rows that use it write nothing for it.
  kStaple = 1u << 0,      // staple code from the staple value
  kPunch = 1u << 1,       // punch code from the hole-punch value (kPunchCodes)
  kPunch49 = 1u << 2,     // the same with value 49 (kCombinedPunchCodes)
  kZFold = 1u << 3,       // fold code from the Z-fold value
  kHoles = 1u << 4,       // hole count from the hole-punch options
  kFold = 1u << 5,        // fixed fold code
  kBookletFS = 1u << 6,   // option 0: booklet fold or staple
  kBind = 1u << 7,        // option 14
  kTriFold = 1u << 8,     // option 18
  kFoldValue = 1u << 9,   // options 24, 40
  kPunchOption = 1u << 10,  // options 32 to 35
  kTemplate = 1u << 11,   // option 22
  kCoil = 1u << 12        // option 58
};
struct FinishingOption {
  // Each option may appear once: the search in JoticFinishingRecord does not stop at a match, so a
  // second row would win over the first.
  int32_t option;
  unsigned parts;
  // Read for rows with kFold; the others hold -1 as filler.
  int32_t fold;  // for kFold
};
// Rows combine parts freely. Option 50 writes a Z-fold, a punch code with value 49 allowed, a
// staple and a hole count. An option without a row writes none of these parts.
constexpr FinishingOption kFinishingOptions[] = {
    {0, kBookletFS, -1},
    {1, kFold, 9},
    {3, kFold, 15},
    {4, kStaple, -1},
    {9, kStaple, -1},
    {25, kStaple, -1},
    {14, kBind, -1},
    {18, kTriFold, -1},
    {22, kTemplate, -1},
    {24, kFoldValue, -1},
    {40, kFoldValue, -1},
    {30, kPunch | kHoles, -1},
    {32, kPunchOption | kHoles, -1},
    {33, kPunchOption | kHoles, -1},
    {34, kPunchOption | kHoles, -1},
    {35, kPunchOption | kHoles, -1},
    {36, kZFold, -1},
    {49, kPunch49 | kStaple | kHoles, -1},
    {50, kZFold | kPunch49 | kStaple | kHoles, -1},
    {51, kZFold | kStaple, -1},
    {52, kZFold | kPunch49 | kHoles, -1},
    {58, kCoil, -1},
};

// Offsets (FinishingOffset) to job-offset values.
constexpr Map kOffsets[] = {{2, 0}, {3, 1}, {4, 2}, {5, 3}};
// Duplex values to sides.
constexpr Map kDuplex[] = {{2, 1}, {3, 2}};
// Output destinations to output bins.
constexpr Map kOutputBins[] = {{1, 0},  {2, 1},  {3, 1},  {18, 1}, {4, 2},  {12, 2}, {5, 6},
                               {6, 7},  {8, 4},  {9, 5},  {16, 9}, {17, 10}, {20, 11}, {21, 8}, {22, 12}};
// Resolutions: cross feed by feed direction, units 3.
struct Resolution {
  int32_t value, crossFeed, feedDirection;
};
// Value 3 is the uneven one: 1200 cross feed by 600 in feed direction.
constexpr Resolution kResolutions[] = {{1, 300, 300}, {2, 600, 600}, {3, 1200, 600}, {4, 1200, 1200}};

// Highlight colour codes.
constexpr Map kPrintingColors[] = {{1, 0},  {2, 1},  {3, 2},  {4, 3},  {5, 4},  {6, 5},  {7, 6},
                                   {8, 7},  {10, 9}, {11, 10}, {12, 11}, {13, 12}, {14, 13}, {15, 14}};
// Differs from the printing table in having value 9, which maps to 8. A printing colour of 9 finds
// no row and leaves the field at its default.
constexpr Map kMappingColors[] = {{1, 0}, {2, 1}, {3, 2},   {4, 3},   {5, 4},   {6, 5},   {7, 6},  {8, 7},
                                  {9, 8}, {10, 9}, {11, 10}, {12, 11}, {13, 12}, {14, 13}, {15, 14}};
constexpr Map kMappingAlgorithms[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}};
constexpr Map kMismatchActions[] = {{1, 0}, {2, 1}, {3, 2}};

// Save disposition: job types (3 depends on "SaveDisposition") and formats.
constexpr Map kJobTypes[] = {{2, 1}, {4, 3}, {9, 4}};
constexpr Map kSaveFormats[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}};

// ---- Conversions ----------------------------------------------------------------------

int32_t clamp32(double v) {
  // The bounds are tested before the cast because converting an out-of-range double to an integer
  // is undefined. The lower bound gives INT32_MIN + 1, so the result is never INT32_MIN.
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN + 1;
  return static_cast<int32_t>(v);
}

// Hundredths of a millimetre from an offset stored in hundredths of an inch
// (inches) or tenths of a millimetre.
int32_t offsetToHundredthsMM(int32_t v, bool inches) {
  // One hundredth of an inch is 25.4 hundredths of a millimetre, so 50 becomes 1270. In the other
  // unit 127 tenths also become 1270. Fractions are cut towards zero: 33 gives 838 and -33 gives
  // -838. The product is formed in double so that it cannot overflow before the clamp.
  return inches ? clamp32(std::trunc(static_cast<double>(v) * 25.4)) : clamp32(static_cast<double>(v) * 10);
}

// Takes the size from the table row for the stock's "Size" value, or from the stock's own "Width"
// and "Length" if there is no such row.
void fillSize(_MEDIADATA* m, CFDictionaryRef stock) {
  int32_t size = numberOr(stock, CFSTR("Size"), kJoticUnset);
  int32_t width = 0, length = 0;
  const _PaperSizeSettingMap* row = nullptr;
  // The table has no count; a row with a null key ends it.
  for (const _PaperSizeSettingMap* r = CompleteStockSizeMap; r->key; ++r)
    if (r->value == size) {
      row = r;
      break;
    }
  int32_t stockWidth = numberOr(stock, CFSTR("Width"), 0), stockLength = numberOr(stock, CFSTR("Length"), 0);
  if (row) {
    // A zero in the row means that the table does not fix this side, so the stock's own measure is
    // used. Width and length are decided separately.
    width = row->widthMM == 0 ? stockWidth : row->widthMM;
    length = row->lengthMM == 0 ? stockLength : row->lengthMM;
  } else {
    width = stockWidth;
    length = stockLength;
  }
  // One unset or negative side discards both, so that half of a bad size is not paired with a good
  // half.
  if (width == kJoticUnset || length == kJoticUnset || width < 0 || length < 0) width = length = 0;
  // With both sides zero the size becomes 21600 by 27900. A single zero side is kept as it is.
  // Negative values were removed above, so the unsigned casts below cannot wrap.
  if (width == 0 && length == 0) {
    width = 21600;
    length = 27900;
  }
  m->nXDimension = static_cast<uint32_t>(width);
  m->nYDimension = static_cast<uint32_t>(length);
}

void fillType(_MEDIADATA* m, CFDictionaryRef stock) {
  // 13 stays when the type is missing or has no row in kStockTypes.
  m->nMediaType = 13;
  int32_t type = 0;
  if (number(stock, CFSTR("Type"), &type)) {
    for (const StockType& t : kStockTypes) {
      if (t.type != type) continue;
      m->nMediaType = t.mediaType;
      if (t.nameFrom == TypeName::CustomType)
        m->szCustomTypeName = escaped(stock, CFSTR("CustomType"), kCustomNameLimits).value_or("");
      else if (t.nameFrom == TypeName::Fixed)
        m->szCustomTypeName = t.name;
      // The test against -1 keeps the record's own default for whatever the type does not imply,
      // so that fillAttributes can still fill it.
      if (t.prePrinted != -1) m->nPrePrinted = t.prePrinted;
      if (t.recycled != -1) m->nRecycled = t.recycled;
      if (t.holeCount != -1) m->nHoleCount = t.holeCount;
      if (t.weight != -1) m->nWeight = t.weight;
      if (t.sidesCoated != -1) m->nSidesCoated = t.sidesCoated;
      if (t.coatingType != -1) m->nCoatingType = t.coatingType;
      if (t.tooth != -1) m->nTooth = t.tooth;
      break;
    }
  }
  // Read for every stock that gets here, whatever its type.
  m->nOrderCount = numberOr(stock, CFSTR("Modulus"), -1);
}

void fillColor(_MEDIADATA* m, CFDictionaryRef stock) {
  // Set first because mapped() leaves the field alone for an unknown colour: a missing or unknown
  // colour ends as 13.
  m->nMediaColor = 13;
  int32_t color = 0;
  if (!number(stock, CFSTR("Color"), &color)) return;
  if (mapped(kStockColors, color, &m->nMediaColor)) {
    // Settings colour 10 maps to code 12, whose name the user supplies; a missing name becomes an
    // empty string.
    if (color == 10) m->szCustomColorName = escaped(stock, CFSTR("CustomColor"), kCustomNameLimits).value_or("");
    return;
  }
  for (const NamedColor& c : kStockColorNames)
    if (c.color == color) {
      // Colour 15, for example, ends as code 12 with the name "custom1".
      m->nMediaColor = 12;
      m->szCustomColorName = c.name;
    }
}

// Step 6: the stock's own keys, where the type implied nothing.
void fillAttributes(_MEDIADATA* m, CFDictionaryRef stock) {
  // -1 means that the type implied nothing. Type 12 has already set 141, so a "Weight" key in the
  // same stock is ignored. This step must therefore run after fillType.
  if (m->nWeight == -1) m->nWeight = numberOr(stock, CFSTR("Weight"), -1);
  int32_t punched = 0;
  if (m->nHoleCount == -1 && number(stock, CFSTR("Punched"), &punched)) {
    // "Punched" is a choice, not a count: 1 means no holes and 2 means three. Other values leave
    // the count at -1.
    if (punched == 1) m->nHoleCount = 0;
    if (punched == 2) m->nHoleCount = 3;
  }
  m->szDescription = escaped(stock, CFSTR("Description"));
  if (m->nTooth == -1) m->nTooth = numberOr(stock, CFSTR("Finish"), -1);
  if (m->nGrain == -1) m->nGrain = numberOr(stock, CFSTR("kGrain"), -1);
  int32_t sides = 0;
  if (m->nSidesCoated == -1 && number(stock, CFSTR("SidesCoated"), &sides)) {
    // Coating is read as a pair: the coating type key is looked at only when the sides come from
    // the stock too. Where the stock type already gave the sides, as type 29 does, its coating
    // type stands.
    m->nSidesCoated = sides;
    number(stock, CFSTR("kCoatingType"), &m->nCoatingType);
  }
}

}  // namespace

// ---- Media ------------------------------------------------------------------------------

void FillMediaData(_MEDIADATA* media, CFDictionaryRef stock, int mode, CFStringRef stockColorName) {
  // The record is reset before anything is read, so a record used twice carries nothing over and
  // the early returns below leave plain defaults.
  if (!media) return;
  *media = _MEDIADATA{};
  if (stock) {
    int32_t source = 0;
    if (number(stock, CFSTR("Source"), &source) && source == 10) {
      // Source 10 is described by the source alone; type, size and colour stay at their defaults.
      media->nSource = 0;
      return;
    }
    if (value(stock, CFSTR("CustomNameOnly")) && isTrue(stock, CFSTR("CustomNameOnly"))) {
      JoticString name = escaped(stock, CFSTR("CustomName"));
      // Without a usable name the stock is described in full instead, so the flag alone cannot
      // produce a medium with an empty key.
      if (name && !name->empty()) {
        media->szMediaKey = std::move(name);
        return;
      }
    }
  }
  fillType(media, stock);
  // The size is held back in one case: front cover mode, with a stock that has no "Size", and a
  // colour name other than "Green". The dimensions then keep the record's defaults instead of
  // becoming 21600 by 27900.
  bool sized = mode != kJoticFrontCoverMediaMode || !stock ||
               numberOr(stock, CFSTR("Size"), kJoticUnset) != kJoticUnset ||
               (stockColorName && CFEqual(stockColorName, CFSTR("Green")));
  // The size can be skipped, but fillType must come before fillAttributes, which reads the fields
  // the type has set.
  if (sized) fillSize(media, stock);
  fillColor(media, stock);
  fillAttributes(media, stock);
}

// Returns the record by value for callers that need it for a single write.
_MEDIADATA JoticMediaRecord(CFDictionaryRef stock, int mode, CFStringRef stockColorName) {
  _MEDIADATA media;
  FillMediaData(&media, stock, mode, stockColorName);
  return media;
}

// ---- Covers, pads, inserts, exceptions ------------------------------------------------------

void WriteJOTICFrontCover(const JoticWriteSink* sink, CFDictionaryRef settings, int coverFlag,
                          CFStringRef stockColorName) {
  CFDictionaryRef cover = dictionary(settings, K("SpecialPages.FrontCover"));
  if (!cover) return;
  _MEDIADATA media = JoticMediaRecord(dictionary(cover, CFSTR("Stock")), kJoticFrontCoverMediaMode, stockColorName);
  // A missing "SidesImaged" counts as 1. Values 1 to 4 map to themselves and others to 0.
  int32_t type = mappedOr(kCoverTypes, numberOr(cover, CFSTR("SidesImaged"), 1), 0);
  // With the flag set, each type except 4 becomes 1, including the 0 of an unknown value: 3 is
  // written as 1, and 4 stays 4.
  if (coverFlag && type != 4) type = 1;
  WriteJoticCovers(sink, 0, type, &media);
}

void WriteJOTICBackCover(const JoticWriteSink* sink, CFDictionaryRef settings) {
  CFDictionaryRef cover = dictionary(settings, K("SpecialPages.BackCover"));
  if (!cover) return;
  _MEDIADATA media = JoticMediaRecord(dictionary(cover, CFSTR("Stock")));
  // The second argument, 1, marks the back cover, where the front cover passes 0. No flag changes
  // the type here.
  WriteJoticCovers(sink, 1, mappedOr(kCoverTypes, numberOr(cover, CFSTR("SidesImaged"), 1), 0), &media);
}

void WriteJOTICPad(const JoticWriteSink* sink, CFDictionaryRef settings) {
  // This string decides whether a pad is written at all. An empty string still counts as present.
  CFStringRef backCover = string(settings, K("PadBackCover"));
  if (!backCover) return;
  _MEDIADATA media = JoticMediaRecord(dictionary(settings, K("PadLevelStock")));
  // Kept in a local variable because the writer gets a pointer into it.
  std::string text = JoticEscape(backCover);
  WriteJoticPads(sink, text.c_str(), numberOr(settings, K("PagesPerPads"), 0), &media);
}

namespace {

// The special-page group of kind (0 page exceptions, 1 inserts) for the
// list under key: nothing for a missing or empty list, else the group with
// one member per entry (an entry that is not a dictionary reads as an empty
// one), written by member with the entry and its media.
template <typename Member>
void writeSpecialPages(const JoticWriteSink* sink, CFDictionaryRef settings, CFStringRef key, int kind,
                       Member member) {
  CFArrayRef list = array(settings, key);
  // Checked before the start call, so an empty list does not leave an empty group in the ticket.
  if (!list || CFArrayGetCount(list) == 0) return;
  WriteJoticSpecialPagesStart(sink, kind);
  for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
    CFTypeRef entry = CFArrayGetValueAtIndex(list, i);
    // A wrong entry becomes NULL but still writes a member, so the number of members equals the
    // length of the list.
    auto page = entry && CFGetTypeID(entry) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(entry) : NULL;
    _MEDIADATA media = JoticMediaRecord(dictionary(page, CFSTR("Stock")));
    // The media record lives for one turn of the loop; the member function must use it during the
    // call and not keep its address.
    member(page, media);
  }
  // Takes the same kind as the start call, so that the group that was opened is the one closed.
  WriteJoticSpecialPagesEnd(sink, kind);
}

}  // namespace

void WriteJOTICInserts(const JoticWriteSink* sink, CFDictionaryRef settings) {
  // Kind 1 selects the insert group. An insert without its own numbers goes in at page 1 with
  // quantity 1.
  writeSpecialPages(sink, settings, K("SpecialPages.InsertList"), 1, [sink](CFDictionaryRef insert, const _MEDIADATA& media) {
    WriteJoticInserts(sink, numberOr(insert, CFSTR("StartPage"), 1), numberOr(insert, CFSTR("Quantity"), 1), &media);
  });
}

// Collects one exception's settings but not its medium, which WriteJOTICExceptions passes to the
// writer separately.
_PAGEDATA JoticPageExceptionRecord(CFDictionaryRef exception) {
  _PAGEDATA page;
  page.nPagesLower = numberOr(exception, CFSTR("StartPage"), 1);
  page.nPagesUpper = numberOr(exception, CFSTR("EndPage"), 1);
  page.nInputDocumentsLower = page.nInputDocumentsUpper = 1;
  // The codes start at 0, so 1 becomes 0 and 3 becomes 2; a missing or unknown value gives -1.
  page.nSides = mappedOr(kExceptionSides, numberOr(exception, CFSTR("SidesImaged"), kJoticUnset), -1);
  if (CFDictionaryRef shift = dictionary(exception, K("ImageShiftOptionsPage"))) {
    _ImageShiftSelections s;
    FillImageShift(shift, &s);
    // The flag tells an exception with a shift of zero from one with no shift, so it is set
    // whenever the dictionary exists.
    page.bHasImageShift = 1;
    page.nXSide1Shift = s.nX1;
    page.nXSide2Shift = s.nX2;
    page.nYSide1Shift = s.nY1;
    page.nYSide2Shift = s.nY2;
  }
  // The flag is raised only when a number was read, which keeps a stored 0 distinct from a missing
  // key.
  if (number(exception, CFSTR("LightenDarken"), &page.nLightenDarken)) page.bHasLightenDarken = 1;
  // Called even without the dictionary, because it also marks the colour fields as unset.
  FillFullColorOptions(&page, dictionary(exception, CFSTR("FullColorOptionsPage")));
  page.nAntialiasing = numberOr(exception, CFSTR("Antialiasing"), kJoticUnset);
  page.nHalftone = numberOr(exception, CFSTR("HalftoneScreen"), kJoticUnset);
  page.nOutputColor = numberOr(exception, CFSTR("OutputColor"), kJoticUnset);
  return page;
}

void WriteJOTICExceptions(const JoticWriteSink* sink, CFDictionaryRef settings) {
  writeSpecialPages(sink, settings, K("SpecialPages.ExceptionList"), 0,
                    [sink](CFDictionaryRef exception, const _MEDIADATA& media) {
                      _PAGEDATA page = JoticPageExceptionRecord(exception);
                      WriteJoticPageExceptions(sink, &page, &media);
                      // Must come after the write, which still uses the record's contents.
                      FinalizePageData(&page);
                    });
}

// ---- Image shift and full colour ------------------------------------------------------------

void FillImageShift(CFDictionaryRef dict, _ImageShiftSelections* shift) {
  // Starts from an empty record. The result holds full-precision values as stored, or converted
  // ones, never a mixture.
  if (!shift) return;
  *shift = _ImageShiftSelections{};
  int32_t x1 = numberOr(dict, CFSTR("X1"), 0), y1 = numberOr(dict, CFSTR("Y1"), 0);
  int32_t x2 = numberOr(dict, CFSTR("X2"), 0), y2 = numberOr(dict, CFSTR("Y2"), 0);
  // With "FullPrecision" set the numbers are copied without conversion, and "Inches" is not looked
  // at.
  if (presentAndNotFalse(dict, CFSTR("FullPrecision"))) {
    *shift = _ImageShiftSelections{x1, y1, x2, y2};
    return;
  }
  // Without the key the offsets are taken as inches. X1 = 50 gives 1270; with "Inches" at 0 the
  // same 50 gives 500.
  bool inches = numberOr(dict, CFSTR("Inches"), 1) != 0;
  shift->nX1 = offsetToHundredthsMM(x1, inches);
  shift->nY1 = offsetToHundredthsMM(y1, inches);
  shift->nX2 = offsetToHundredthsMM(x2, inches);
  shift->nY2 = offsetToHundredthsMM(y2, inches);
}

void FillFullColorOptions(_PAGEDATA* page, CFDictionaryRef fc) {
  // The record is not reset here, so fields that the caller filled earlier survive; only the
  // colour fields are written.
  if (!page) return;
  struct {
    // The key in the colour options dictionary.
    CFStringRef key;
    // A pointer to the member that receives the number. To add a plain number it is enough to add
    // a row to this table.
    int32_t _PAGEDATA::*field;
  } const numbers[] = {{CFSTR("FCLightness"), &_PAGEDATA::nLightness},
                       {CFSTR("FCContrast"), &_PAGEDATA::nContrast},
                       {CFSTR("FCSaturation"), &_PAGEDATA::nSaturation},
                       {CFSTR("FCTrapping"), &_PAGEDATA::nTrapping},
                       {CFSTR("FCTrappingFastDirection"), &_PAGEDATA::nTrapFast},
                       {CFSTR("FCTrappingSlowDirection"), &_PAGEDATA::nTrapSlow},
                       {CFSTR("FCBlackOverprint"), &_PAGEDATA::nBlackOverprint},
                       {CFSTR("ImageRendering"), &_PAGEDATA::nImageRendering},
                       {CFSTR("TextRendering"), &_PAGEDATA::nTextRendering},
                       {CFSTR("GraphicRendering"), &_PAGEDATA::nGraphicRendering}};
  // Each field is written even when its key is missing, so kJoticUnset replaces whatever the
  // record held.
  for (const auto& n : numbers) page->*n.field = numberOr(fc, n.key, kJoticUnset);
  // The three cast values sit one level deeper. If that dictionary is missing, the look-ups run on
  // NULL.
  CFDictionaryRef cast = dictionary(fc, CFSTR("FCColorCast"));
  page->nCyanRed = numberOr(cast, CFSTR("FCCyanRed"), kJoticUnset);
  page->nMagentaGreen = numberOr(cast, CFSTR("FCMagentaGreen"), kJoticUnset);
  page->nYellowBlue = numberOr(cast, CFSTR("FCYellowBlue"), kJoticUnset);
  page->szTRCName = escaped(fc, CFSTR("FCTRC"));
  struct {
    CFStringRef key;
    // Receives the value when the profile is stored as a number.
    int32_t _PAGEDATA::*selector;
    // Receives the value when the profile is stored as a string; any other type leaves it without
    // a name.
    JoticString _PAGEDATA::*name;
  } const profiles[] = {
      {CFSTR("RGBImagesProfile"), &_PAGEDATA::nRGBImagesSelector, &_PAGEDATA::szRGBImagesName},
      {CFSTR("RGBTextAndGraphicsProfile"), &_PAGEDATA::nRGBTextSelector, &_PAGEDATA::szRGBTextName},
      {CFSTR("CMYKImagesProfile"), &_PAGEDATA::nCMYKImagesSelector, &_PAGEDATA::szCMYKImagesName},
      {CFSTR("CMYKTextAndGraphicsProfile"), &_PAGEDATA::nCMYKTextSelector, &_PAGEDATA::szCMYKTextName},
      {CFSTR("DestinationProfile"), &_PAGEDATA::nDestinationSelector, &_PAGEDATA::szDestinationName}};
  for (const auto& p : profiles) {
    // The same key is read twice because a profile may be stored as a number or as a name.
    page->*p.selector = numberOr(fc, p.key, kJoticUnset);
    page->*p.name = escaped(fc, p.key);
  }
  // The two gray profiles are read as names alone and have no selector.
  page->szGrayImagesName = escaped(fc, CFSTR("GrayImagesProfile"));
  page->szGrayTextName = escaped(fc, CFSTR("GrayTextAndGraphicsProfile"));
}

// ---- Finishing ----------------------------------------------------------------------------

_FINISHINGDATA JoticFinishingRecord(CFDictionaryRef settings) {
  _FINISHINGDATA f;
  // A missing option counts as 0, which has a row of its own: booklet fold or staple.
  int32_t option = numberOr(settings, K("FinishingOptions"), 0);
  int32_t coil = numberOr(settings, K("FinishingCoilPunchValue"), 0);
  int32_t zfold = numberOr(settings, K("FinishingZFoldValue"), 0);
  int32_t punch = numberOr(settings, K("FinishingHolePunchValue"), 0);
  int32_t fold = numberOr(settings, K("FinishingFoldValue"), 0);
  int32_t bind = numberOr(settings, K("FinishingBindValue"), 0);
  int32_t bookletFoldStaple = numberOr(settings, K("BookletFoldStaple"), 0);
  // The first staple value that has a staple code.
  int32_t stapleCode = -1;
  for (CFStringRef k : {K("FinishingStaple1Value"), K("FinishingStaple2Value"), K("FinishingStapleCenterValue")}) {
    int32_t v = 0;
    // A value without a code does not end the search. With 9 in the first key and 7 in the second,
    // the result is code 1. If none maps, the code stays -1.
    if (number(settings, k, &v) && mapped(kStapleCodes, v, &stapleCode)) break;
  }
  // Square fold and trim are set before the option is looked up, so they are written for every
  // option, even one without a row.
  f.nSquareFold = numberOr(settings, K("FinishingSquareFoldValue"), -1);
  f.nTrimWidth = numberOr(settings, K("FinishingTrimLengthValue"), -1);

  const FinishingOption* row = nullptr;
  for (const FinishingOption& o : kFinishingOptions)
    if (o.option == option) row = &o;
  if (!row) return f;
  unsigned parts = row->parts;
  if (parts & kBookletFS) {
    mapped(kBookletFoldStapleFolds, bookletFoldStaple, &f.nFoldOptions);
    mapped(kBookletFoldStapleStaples, bookletFoldStaple, &f.nStapleOptions);
  }
  if (parts & kFold) f.nFoldOptions = row->fold;
  // Assigned directly, so -1 is written when no staple value had a code.
  if (parts & kStaple) f.nStapleOptions = stapleCode;
  if (parts & kBind) mapped(kBindFolds, bind, &f.nFoldOptions);
  // The tri-fold option shares the fold value key with options 24 and 40 but looks it up in its
  // own table, where 19 and 20 count.
  if (parts & kTriFold) mapped(kTriFolds, fold, &f.nFoldOptions);
  if (parts & kTemplate)
    f.szFinishingTemplate = escaped(settings, K("FinishingCustom")).value_or("");
  // One value serves both fields: 41 gives fold code 21, while 53 gives staple code 7 and no fold.
  if (parts & kFoldValue) {
    mapped(kFolds, fold, &f.nFoldOptions);
    mapped(kFoldStaples, fold, &f.nStapleOptions);
  }
  if (parts & kPunch) mapped(kPunchCodes, punch, &f.nHolePunchOptions);
  if (parts & kPunch49) mapped(kCombinedPunchCodes, punch, &f.nHolePunchOptions);
  // Here the option number itself is the input: option 33 gives code 32, and the stored hole-punch
  // value is not used.
  if (parts & kPunchOption) mapped(kPunchOptions, option, &f.nHolePunchOptions);
  // For option 50 with Z-fold 38, punch 49 and first staple 6, the record gets fold 25, punch 38
  // and staple 2.
  if (parts & kZFold) mapped(kZFoldCodes, zfold, &f.nFoldOptions);
  if (parts & kHoles) {
    int32_t holes = 0;
    // The default of 36 is for a missing key. A number that is present but not in the table leaves
    // the field at its own default.
    if (number(settings, K("FinishingHolePunchOptions"), &holes))
      mapped(kHoleCounts, holes, &f.nHolePunchNumHoles);
    else
      f.nHolePunchNumHoles = 36;
  }
  if (parts & kCoil) f.nCoilPunch = coil;
  return f;
}

void WriteJOTICFinishing(const JoticWriteSink* sink, CFDictionaryRef settings) {
  // Sent before the finishing record, and the offset after it. The order of these calls is the
  // order in which the sink receives them.
  if (numberOr(settings, K("FinishingSlipSheet"), 0) == 2) WriteJoticCommands(sink, 11, 0);
  _FINISHINGDATA f = JoticFinishingRecord(settings);
  WriteJoticFinishing(sink, &f);
  WriteJOTICOffset(sink, settings);
}

void WriteJOTICOffset(const JoticWriteSink* sink, CFDictionaryRef settings) {
  int32_t offset = 0;
  // Without an offset key nothing is written, not even the subset command below.
  if (!number(settings, K("FinishingOffset"), &offset)) return;
  int32_t v = 0;
  if (mapped(kOffsets, offset, &v)) WriteJoticCommands(sink, 7, v);
  // Tested apart from the mapping: an offset that has no code still lets the subset command
  // through.
  if (numberOr(settings, K("FinishingOffsetEnableSubset"), 0) != 0)
    WriteJoticCommands(sink, 8, numberOr(settings, K("FinishingOffsetPagesPerSubset"), 0));
}

// ---- Job notes, job name, job type ----------------------------------------------------------

_JOBNOTESDATA JoticJobNotesRecord(CFDictionaryRef settings) {
  _JOBNOTESDATA n;
  // Missing notes stay nullopt, so the writer can tell them from notes that are empty.
  n.szMessage = escaped(settings, K("JobNotesMessage"));
  n.szRecipient = escaped(settings, K("JobNotesRecipient"));
  n.szSheetMessage = escaped(settings, K("JobNotesSheetMessage"));
  n.szAdditionalInfo = escaped(settings, K("JobNotesAdditionalInfo"));
  return n;
}

void WriteJOTICJobNotes(const JoticWriteSink* sink, CFDictionaryRef settings) {
  _JOBNOTESDATA n = JoticJobNotesRecord(settings);
  WriteJoticJobNotes(sink, &n);
}

void WriteJOTICJobNameAndUser(const JoticWriteSink* sink, CFDictionaryRef settings) {
  // With "use the document's name" on, settings without the document's name
  // (the export's settings hold only the product's own keys) take the job
  // name the Job Notes panel stored, the document's name as it wrote it, so
  // that the operation attributes and with them the sender are not lost.
  JoticString job;
  if (isTrue(settings, K("JobNotesUseJobName"))) job = escaped(settings, kJobNameKey);
  // The fallback applies when there is no string at all; an empty job name counts as found.
  if (!job) job = escaped(settings, K("JobNotesJobName"));
  JoticString user = escaped(settings, K("JobNotesSenderName"));
  // Both must be present, because the attribute carries the pair. Either one missing means that
  // nothing is written, while empty strings pass.
  if (job && user) WriteJoticOpAttrib(sink, 0, job->c_str(), user->c_str());
}

_JOBDATA JoticJobTypeRecord(CFDictionaryRef settings) {
  _JOBDATA job;
  CFDictionaryRef d = dictionary(settings, K("JobType"));
  int32_t type = numberOr(d, CFSTR("JobType"), 0);
  // Type 3 is split by "SaveDisposition": 2 gives job type 3, anything else gives 2. The table
  // handles the other types, and unknown ones become 0.
  if (type == 3)
    job.nJobType = numberOr(d, CFSTR("SaveDisposition"), 0) == 2 ? 3 : 2;
  else
    job.nJobType = mappedOr(kJobTypes, type, 0);
  // A missing "MediaType" counts as 1 and gives format 0; an unknown one gives -1.
  job.nSaveFormat = mappedOr(kSaveFormats, numberOr(d, CFSTR("MediaType"), 1), -1);
  job.szSaveName = isTrue(d, CFSTR("UseJobName")) ? escaped(settings, kJobNameKey) : escaped(d, CFSTR("SavedJobName"));
  // The default location replaces a missing string, not an empty one.
  job.szSaveLocation = escaped(d, CFSTR("SavedJobLocation")).value_or("file:///job-repository/");
  return job;
}

void WriteJOTICJobType(const JoticWriteSink* sink, CFDictionaryRef settings) {
  _JOBDATA job = JoticJobTypeRecord(settings);
  WriteJoticJobTypes(sink, &job);
}

// ---- Single values --------------------------------------------------------------------------

void WriteJOTICDuplex(const JoticWriteSink* sink, CFDictionaryRef settings) {
  int32_t duplex = 0;
  // The product's own key wins whenever it holds a number, even one without a code. The system's
  // duplex setting is asked only when that key gives none.
  if (!number(settings, K("FinishingDuplex"), &duplex))
    duplex = numberOr(settings, CFSTR("com.apple.print.PrintSettings.PMDuplexing"), 0);
  // Written on every call: 2 gives 1, 3 gives 2, and anything else, including no setting, gives 0.
  WriteJoticCommands(sink, 2, mappedOr(kDuplex, duplex, 0));
}

void WriteJOTICOutputDestination(const JoticWriteSink* sink, CFDictionaryRef settings) {
  int32_t bin = 0;
  // Several destinations share a bin: 2, 3 and 18 all give 1. An unknown destination writes no
  // command.
  if (mapped(kOutputBins, numberOr(settings, K("FinishingOutputDestination"), kJoticUnset), &bin))
    WriteJoticCommands(sink, 4, bin);
}

void WriteJOTICResolution(const JoticWriteSink* sink, CFDictionaryRef settings) {
  // This local variable hides the helper function of the same name for the rest of the method.
  int32_t value = numberOr(settings, K("Resolution"), kJoticUnset);
  for (const Resolution& r : kResolutions)
    if (r.value == value) {
      // An unknown resolution reaches no write, so the ticket then carries none.
      _RESOLUTIONDATA data{r.crossFeed, r.feedDirection, 3};
      WriteJoticResolution(sink, &data);
    }
}

// ---- Highlight colour -----------------------------------------------------------------------

namespace {

// One side of the highlight colour (printing or mapping): its custom RGB or
// HSV colour for code 12, its maker colour index for code 14.
struct HighlightSide {
  // Becomes the middle of the settings keys, so its spelling matters.
  const char* which;  // "Printing" or "Mapping"
  // A copy of the colour code, taken when the side is built.
  int32_t code;
  uint8_t* isRGB;
  // These pointers lead into the caller's record, so the side must not outlive it.
  int32_t* rgb[3];
  int32_t* hsv[3];
  // Written for code 14 alone.
  int32_t* index;
};

void fillHighlightSide(CFDictionaryRef d, const HighlightSide& side) {
  // The key made of prefix, the side's name and suffix.
  auto read = [d, &side](const char* prefix, const char* suffix) {
    // For the printing side, "HighlightColor" and "RGB" give "HighlightColorPrintingRGB".
    std::string name = std::string(prefix) + side.which + suffix;
    CFStringRef k = CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8);
    int32_t v = numberOr(d, k, 0);
    if (k) CFRelease(k);
    return v;
  };
  // Both the RGB and the HSV numbers are read, whichever the flag selects. For other codes all
  // these fields keep the record's defaults.
  if (side.code == 12) {
    *side.isRGB = read("HighlightColor", "RGB") != 0;
    const char* rgb[] = {"R", "G", "B"};
    const char* hsv[] = {"H", "S", "V"};
    for (int i = 0; i < 3; ++i) {
      *side.rgb[i] = read("HighlightColor", rgb[i]);
      *side.hsv[i] = read("HighlightColor", hsv[i]);
    }
  }
  if (side.code == 14) *side.index = read("HighlightOrvel", "Color");
}

}  // namespace

_HLCDATA JoticHighlightColorRecord(CFDictionaryRef d) {
  _HLCDATA h;
  // Both codes must be mapped before the sides are built below, because each side copies its code.
  // Stored colour 13 becomes 12 and so triggers the custom colour; 15 becomes 14 and triggers the
  // index.
  mapped(kPrintingColors, numberOr(d, CFSTR("HiglightPrintingColor"), kJoticUnset), &h.nPrintingColor);
  mapped(kMappingColors, numberOr(d, CFSTR("HighlightMappingColor"), kJoticUnset), &h.nMappingColor);
  fillHighlightSide(d, {"Printing",
                        h.nPrintingColor,
                        &h.bPrintingIsRGB,
                        {&h.nPrintingRed, &h.nPrintingGreen, &h.nPrintingBlue},
                        {&h.nPrintingHue, &h.nPrintingSaturation, &h.nPrintingValue},
                        &h.nPrintingCustomIndex});
  fillHighlightSide(d, {"Mapping",
                        h.nMappingColor,
                        &h.bMappingIsRGB,
                        {&h.nMappingRed, &h.nMappingGreen, &h.nMappingBlue},
                        {&h.nMappingHue, &h.nMappingSaturation, &h.nMappingValue},
                        &h.nMappingCustomIndex});
  mapped(kMappingAlgorithms, numberOr(d, CFSTR("HighlightMappingAlgorithm"), kJoticUnset), &h.nMappingAlgorithm);
  mapped(kMismatchActions, numberOr(d, CFSTR("HighlightMismatchAction"), kJoticUnset), &h.nMismatchAction);
  return h;
}

void WriteJOTICHighlightColor(const JoticWriteSink* sink, CFDictionaryRef highlight) {
  // Takes the highlight dictionary itself, not the whole settings as the neighbouring writers do.
  if (!highlight) return;
  _HLCDATA h = JoticHighlightColorRecord(highlight);
  WriteJoticHLC(sink, &h);
}

// ---- Background forms, accounting, page ranges ----------------------------------------------

_BGFORMSDATA JoticBackgroundFormsRecord(CFDictionaryRef settings) {
  _BGFORMSDATA f;
  CFDictionaryRef d = dictionary(settings, K("BackgroundFormsOptions"));
  // With the document name selected, a typed form name is ignored.
  if (numberOr(d, CFSTR("UseDocumentName"), 0) == 1)
    f.szNewFormName = escaped(settings, kJobNameKey, kFormNameLimits);
  else
    f.szNewFormName = escaped(d, CFSTR("NewFormString"), kFormNameLimits);
  f.szExistingFormName = escaped(d, CFSTR("MergeWithString"), kFormNameLimits);
  f.nCycleStart = numberOr(d, CFSTR("CyclePages"), 0);
  int32_t x = numberOr(d, CFSTR("X1"), 0), y = numberOr(d, CFSTR("Y1"), 0);
  // The same unit rules as in FillImageShift: raw numbers with "FullPrecision", otherwise a
  // conversion that assumes inches unless told differently.
  if (presentAndNotFalse(d, CFSTR("FullPrecision"))) {
    f.nXOffset = x;
    f.nYOffset = y;
  } else {
    bool inches = numberOr(d, CFSTR("Inches"), 1) != 0;
    f.nXOffset = offsetToHundredthsMM(x, inches);
    f.nYOffset = offsetToHundredthsMM(y, inches);
  }
  return f;
}

void WriteJOTICBackgroundForms(const JoticWriteSink* sink, CFDictionaryRef settings) {
  // The record can be built without the dictionary, so this test is what keeps unused background
  // forms out of the ticket.
  if (!dictionary(settings, K("BackgroundFormsOptions"))) return;
  _BGFORMSDATA f = JoticBackgroundFormsRecord(settings);
  WriteJoticBackgroundForms(sink, &f);
}

void WriteJOTICAccounting(const JoticWriteSink* sink, CFDictionaryRef settings) {
  // Any mode other than 3, or none, writes no accounting.
  if (numberOr(settings, CFSTR("com.orvel.Act.jotic.On"), 0) != 3) return;
  // Missing IDs are written as empty strings. The local strings keep the text alive while the
  // writer uses the pointers.
  std::string user = escaped(settings, CFSTR("com.orvel.Act.jotic.UID"), kAccountingLimits).value_or("");
  std::string account = escaped(settings, CFSTR("com.orvel.Act.jotic.AID"), kAccountingLimits).value_or("");
  WriteJoticAccounting(sink, user.c_str(), account.c_str());
}

void WriteJOTICPagesToPrint(const JoticWriteSink* sink, CFDictionaryRef settings) {
  if (numberOr(settings, K("PagesToPrintSelected"), 0) != 1) return;
  int32_t from = numberOr(settings, K("PagesToPrintFrom"), 0), to = numberOr(settings, K("PagesToPrintTo"), 0);
  // Missing bounds read as 0, so a half-filled range is dropped along with negative ones.
  if (from <= 0 || to <= 0) return;
  // The bounds are put in order: 9 to 4 is written as 4 to 9.
  WriteJoticPageRanges(sink, from < to ? from : to, from < to ? to : from);
}
