// The JOTIC emitters (see JoticEmit.h).
#include "jotic/JoticEmit.h"

#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

namespace {

// ---- Element text --------------------------------------------------------------

// One element's text, built in a growing string and written at once.
class Text {
 public:
  // The depth must not be negative, because the cast to size_t would turn -1 into a huge count and
  // the append would throw. Depth sets the layout only; the nesting comes from the tags.
  void tabs(int depth) { s_.append(static_cast<size_t>(depth), '\t'); }
  // <name syntax="syntax"[ xml:space="preserve"]>value</name>, with a line
  // feed unless told otherwise.
  void simple(int depth, std::string_view name, std::string_view syntax, std::string_view value, bool lf = true,
              bool blank = false) {
    tabs(depth);
    s_ += '<';
    s_ += name;
    s_ += blank ? " syntax =\"" : " syntax=\"";
    s_ += syntax;
    s_ += '"';
    // White space counts in free text, so names and texts ask the reader to keep it. Keywords,
    // enums, integers and URIs go without the attribute.
    if (syntax == "name" || syntax == "text") s_ += " xml:space=\"preserve\"";
    s_ += '>';
    // The value goes in exactly as given. Strings must arrive already escaped, since a bare "&" or
    // "<" would break the XML, and escaping here would turn an "&amp;" made earlier into
    // "&amp;amp;".
    s_ += value;
    s_ += "</";
    s_ += name;
    s_ += '>';
    if (lf) s_ += '\n';
  }
  void integer(int depth, std::string_view name, int32_t value, bool blank = false) {
    simple(depth, name, "integer", std::to_string(value), true, blank);
  }
  void keyword(int depth, std::string_view name, std::string_view value) { simple(depth, name, "keyword", value); }
  void name(int depth, std::string_view element, std::string_view value) { simple(depth, element, "name", value); }
  // Nothing tracks which elements are open. The caller must match each open with a close of the
  // same name, and give both the same depth to keep the tags aligned.
  void open(int depth, std::string_view name, std::string_view syntax) {
    tabs(depth);
    s_ += '<';
    s_ += name;
    s_ += " syntax=\"";
    s_ += syntax;
    s_ += "\">\n";
  }
  void close(int depth, std::string_view name) {
    tabs(depth);
    s_ += "</";
    s_ += name;
    s_ += ">\n";
  }
  void line(int depth, std::string_view text) {
    tabs(depth);
    s_ += text;
    s_ += '\n';
  }
  // A "value" of syntax "rangeOfInteger" with its two bounds one deeper.
  void range(int depth, int32_t lower, int32_t upper) {
    // The bounds are written as they come, with no check that lower is at most upper. At depth 3
    // the "value" tags get three tabs and the two bounds four.
    open(depth, "value", "rangeOfInteger");
    integer(depth + 1, "lower-bound", lower);
    integer(depth + 1, "upper-bound", upper);
    close(depth, "value");
  }
  void raw(std::string_view text) { s_ += text; }
  void writeTo(const JoticWriteSink* sink) {
    // The sink gets the whole text in one call, even when nothing was added and the text is empty.
    // Clearing it afterwards lets the same object be filled again without repeating what was sent.
    JoticWrite(sink, s_);
    s_.clear();
  }

 private:
  std::string s_;
};

// ---- Tables ---------------------------------------------------------------------

struct Code {
  int32_t value;
  const char* text;
};
using Codes = std::span<const Code>;

// The first text for the value, or NULL.
const char* lookup(Codes codes, int32_t value) {
  // A linear search that stops at the first match, so a value listed twice yields its first text
  // only. Code that needs all the texts of a value has to walk the table itself, as the KeywordSet
  // form does.
  for (const Code& c : codes)
    if (c.value == value) return c.text;
  return nullptr;
}

// Commands.
enum class Form {
  Nothing,
  Integer,       // the value
  IntegerBlank,  // the value, with the blank before the equals sign
  Keyword,       // the value's keyword; without one, otherwise (or nothing)
  Enum,          // the value's enum; without one, otherwise
  KeywordSet,    // a 1setOf of every keyword of the value (three tabs)
  IntegerSet,    // a 1setOf of the one integer value (three tabs)
  SlipSheets     // a collection with the separator-sheets type
};
// One row per command. The codes are empty for forms that write a number or fixed text, and a NULL
// otherwise means that a value without a match writes no element.
struct Command {
  int32_t code;
  const char* element;
  Form form;
  Codes codes;
  const char* otherwise;
};

// Only 1 is listed, because the command row supplies "uncollated" for 0 and for any other value.
constexpr Code kCollate[] = {{1, "collated"}};
constexpr Code kSides[] = {{0, "one-sided"}, {1, "two-sided-long-edge"}, {2, "two-sided-short-edge"}};
// The texts are enum numbers, one above the stored "3" that the command row uses for unlisted
// values: 1 gives 4, 2 gives 5, 3 gives 6, and 0 falls back to 3.
constexpr Code kOrientation[] = {{1, "4"}, {2, "5"}, {3, "6"}};
// Two pairs of codes share a keyword: 1 and 9 both give "top", 2 and 10 both give "stacker". The
// keyword therefore can't be turned back into one code.
constexpr Code kOutputBin[] = {{0, "automatic"}, {1, "top"},       {2, "stacker"},   {3, "side"},   {4, "top-1"},
                               {5, "top-2"},     {6, "stacker-1"}, {7, "stacker-2"}, {8, "stacker-3"}, {9, "top"},
                               {10, "stacker"},  {11, "tray-1"},   {12, "tray-2"}};
constexpr Code kTonerSaver[] = {{0, "none"}, {1, "standard"}};
// Value 3 is listed twice on purpose: it stands for both offsets together, and the KeywordSet form
// writes one "value" for each row. Merging the rows would lose one of the two keywords.
constexpr Code kJobOffset[] = {
    {0, "none"}, {1, "offset-set"}, {2, "offset-subset"}, {3, "offset-set"}, {3, "offset-subset"}, {4, "offset-job"}};
constexpr Code kDarknessMode[] = {{2, "normal"}, {3, "lumora280-adjustable"}};
constexpr Code kPageRotation[] = {{0, "rotate-180"}, {1, "rotate-0"}};
constexpr Code kOPIInsertion[] = {{0, "insert"}, {1, "do-not-insert"}};
constexpr Code kOPIPreScan[] = {{0, "no-pre-scan"}, {1, "pre-scan"}, {2, "pre-scan-and-gather"}};
constexpr Code kAntiAliasing[] = {{1, "none"}, {2, "standard"}};
constexpr Code kTrapping[] = {{1, "all"}, {2, "off"}};
constexpr Code kBlackOverprint[] = {{1, "black-overprint-on"}, {2, "black-overprint-off"}};
constexpr Code kRenderingIntent[] = {{1, "saturation"}, {2, "relative-colorimetric"}, {3, "absolute-colorimetric"},
                                     {4, "perceptual"}, {5, "pure-text"},             {6, "automatic"}};
constexpr Code kPageDelivery[] = {{2, "same-order-face-down"},
                                  {3, "reverse-order-face-up"},
                                  {4, "same-order-face-up"},
                                  {5, "reverse-order-face-down"}};
constexpr Code kColorEffects[] = {{1, "monochrome-grayscale"}, {2, "color"}};

// commandText uses the code as an index into this table, so row n must hold code n. That is why
// code 15, which writes nothing, still needs its row: without it codes 16 to 30 would each pick
// the element after their own.
constexpr Command kCommands[] = {
    {0, "copies", Form::Integer, {}, nullptr},
    {1, "sheet-collate", Form::Keyword, kCollate, "uncollated"},
    {2, "sides", Form::Keyword, kSides, nullptr},
    {3, "orientation-requested", Form::Enum, kOrientation, "3"},
    {4, "output-bin", Form::Keyword, kOutputBin, nullptr},
    {5, "adjust-bw-darkness-value", Form::Integer, {}, nullptr},
    {6, "toner-saver", Form::Keyword, kTonerSaver, nullptr},
    {7, "job-offset", Form::KeywordSet, kJobOffset, nullptr},
    {8, "pages-per-subset", Form::IntegerSet, {}, nullptr},
    {9, "adjust-bw-darkness-mode", Form::Keyword, kDarknessMode, nullptr},
    {10, "page-rotation", Form::Keyword, kPageRotation, nullptr},
    {11, "separator-sheets", Form::SlipSheets, {}, nullptr},
    {12, "opi-image-insertion", Form::Keyword, kOPIInsertion, nullptr},
    {13, "opi-image-pre-scan", Form::Keyword, kOPIPreScan, nullptr},
    {14, "anti-aliasing", Form::Keyword, kAntiAliasing, nullptr},
    {15, nullptr, Form::Nothing, {}, nullptr},
    {16, "adjust-lightness", Form::IntegerBlank, {}, nullptr},
    {17, "adjust-contrast", Form::IntegerBlank, {}, nullptr},
    {18, "adjust-saturation", Form::IntegerBlank, {}, nullptr},
    {19, "adjust-cyan-red", Form::IntegerBlank, {}, nullptr},
    {20, "adjust-magenta-green", Form::IntegerBlank, {}, nullptr},
    {21, "adjust-yellow-blue", Form::IntegerBlank, {}, nullptr},
    {22, "trapping", Form::Keyword, kTrapping, nullptr},
    {23, "trap-width-fast", Form::Integer, {}, nullptr},
    {24, "trap-width-slow", Form::Integer, {}, nullptr},
    {25, "black-overprint", Form::Keyword, kBlackOverprint, nullptr},
    {26, "rendering-intent-images", Form::Keyword, kRenderingIntent, nullptr},
    {27, "rendering-intent-text", Form::Keyword, kRenderingIntent, nullptr},
    {28, "rendering-intent-graphics", Form::Keyword, kRenderingIntent, nullptr},
    {29, "page-delivery", Form::Keyword, kPageDelivery, nullptr},
    {30, "color-effects-type", Form::Keyword, kColorEffects, nullptr},
};

// Halftones: the keyword of the three halftone elements.
constexpr Code kHalftones[] = {
    {1, "85-lpi"},           {16, "85-lpi"},          {2, "106-lpi"},          {17, "106-lpi"},
    {3, "125-lpi"},          {30, "125-lpi"},         {4, "134-lpi"},          {5, "156-lpi"},
    {31, "156-lpi"},         {6, "200-dpi"},          {7, "150-dpi"},          {8, "200-lpi"},
    {9, "300-lpi"},          {10, "600-lpi"},         {11, "300-dpi"},         {12, "600-dpi"},
    {13, "175-dpi"},         {14, "stochastic"},      {15, "53-lpi"},          {18, "71-lpi"},
    {19, "85-lpi-enhanced"}, {20, "106-lpi-enhanced"}, {21, "120-lpi"},        {22, "141-lpi"},
    {23, "56-lpi"},          {24, "60-lpi"},          {25, "107-lpi-normal"},  {26, "107-lpi-light"},
    {27, "107-lpi-dark"},    {28, "151-lpi"},         {29, "42-lpi"},          {32, "54-lpi"},
    {33, "85-lpi-normal"},   {34, "85-lpi-light"},    {35, "85-lpi-dark"},     {36, "106-lpi-normal"},
    {37, "106-lpi-light"},   {38, "106-lpi-dark"},    {39, "120-lpi-normal"},  {40, "120-lpi-light"},
    {41, "120-lpi-dark"},    {42, "125-lpi-normal"},  {43, "125-lpi-light"},   {44, "125-lpi-dark"},
    {45, "134-lpi-normal"},  {46, "134-lpi-light"},   {47, "134-lpi-dark"},    {51, "150-lpi"}};

// Media: the media-type keywords (the name types 9 and 10, pre-printed 6
// and recycled 7 are written by their own rules).
constexpr Code kMediaTypes[] = {{0, "stationery"},    {1, "transparency"}, {2, "tab-stock"},
                                {3, "pre-cut-tabs"},  {4, "full-cut-tabs"}, {5, "labels"},
                                {8, "envelope"},      {11, "other"},        {12, "bond"}};
constexpr Code kPrePrinted[] = {{0, "blank"}, {1, "pre-printed"}, {2, "letter-head"}};
// Code 12 is left out because mediaText writes it as a name with the custom colour's text, not as
// a keyword.
constexpr Code kMediaColors[] = {{0, "no-color"}, {1, "white"}, {2, "pink"},  {3, "yellow"},
                                 {4, "blue"},     {5, "green"}, {6, "buff"},  {7, "goldenrod"},
                                 {8, "red"},      {9, "ivory"}, {10, "gray"}, {11, "orange"}};
constexpr Code kCoatings[] = {{1, "glossy"}, {2, "high-gloss"}, {3, "semi-gloss"}, {4, "satin"}, {5, "matte"}};
constexpr Code kTooth[] = {{1, "fine"}, {2, "medium"}, {3, "coarse"}, {4, "semi-coarse"}};
constexpr Code kGrain[] = {{1, "y-grain"}, {2, "x-grain"}};

// Finishing: the finishings enum of each code, by kind.
constexpr Code kCoilPunchFinishings[] = {{255, "254"}, {257, "256"}};
// Code 7 is the staple code that also matters outside this table: when a square fold or a trim is
// set, WriteJoticFinishing derives the booklet's fold type and staple type from it.
constexpr Code kStapleFinishings[] = {{0, "20"}, {1, "22"},  {2, "21"},  {3, "28"},  {4, "29"},  {5, "31"}, {6, "30"},
                                      {7, "110"}, {16, "32"}, {17, "33"}, {18, "35"}, {19, "34"}, {20, "23"}};
// Several codes share an enum: 10 and 23 give 111, 11 and 27 give 1000, 12 and 29 give 1001. Codes
// 21 to 23 are also looked up in kBookletFoldTypes for the booklet collection.
constexpr Code kFoldFinishings[] = {{9, "3"},     {10, "111"},  {23, "111"},  {11, "1000"}, {27, "1000"},
                                    {12, "1001"}, {29, "1001"}, {13, "50"},   {14, "52"},   {15, "13"},
                                    {21, "1003"}, {22, "1004"}, {24, "110"},  {25, "1011"}, {26, "1008"},
                                    {28, "1005"}, {30, "1012"}};
constexpr Code kPunchFinishings[] = {{31, "93"}, {32, "94"}, {33, "96"}, {34, "95"}};
// These rows are searched with nHolePunchNumHoles, whereas kPunchFinishings is searched with
// nHolePunchOptions. The two tables together describe one punch.
constexpr Code kHoleCountFinishings[] = {{35, "90"}, {36, "91"}, {37, "92"}};
constexpr Code kBookletFoldTypes[] = {
    {21, "short-edge-single-sheet-concave"}, {22, "short-edge-single-sheet-convex"}, {23, "short-edge-n-sheet-convex"}};
// The unset value -1 has a row of its own, so a booklet that is only trimmed still states "none"
// for its square fold.
constexpr Code kSquareFoldTypes[] = {{-1, "none"},   {62, "high-2"}, {63, "high-1"},
                                     {64, "normal"}, {65, "low-1"},  {66, "low-2"}};

// Covers and pads.
constexpr Code kCoverTypes[] = {
    {0, "no-cover"}, {1, "print-none"}, {2, "print-front"}, {3, "print-back"}, {4, "print-both"}};

// Save disposition: the save document formats.
constexpr Code kSaveFormats[] = {{0, "application/X-single-page-tiff"},
                                 {1, "application/X-multi-page-tiff"},
                                 {2, "application/pdf"},
                                 {3, "application/X-fast-reprint"},
                                 {4, "application/X-fast-reprint-and-dri"}};

// Highlight colour: the colorant keywords (printing; the mapping list adds
// 8 "black"), the mismatch actions and the mapping algorithms.
constexpr Code kHighlightColorants[] = {{0, "red"},     {1, "green"},  {2, "blue"},   {3, "cyan"},
                                        {4, "magenta"}, {5, "yellow"}, {6, "cardinal"}, {7, "royal"},
                                        {9, "ruby"},    {10, "violet"}, {11, "brown"}, {13, "use-ready"}};
constexpr Code kHighlightMapColors[] = {{0, "red"},     {1, "green"},  {2, "blue"},     {3, "cyan"},
                                        {4, "magenta"}, {5, "yellow"}, {6, "cardinal"}, {7, "royal"},
                                        {8, "black"},   {9, "ruby"},   {10, "violet"},  {11, "brown"},
                                        {13, "use-ready"}};
constexpr Code kHighlightMismatch[] = {{0, "use-ready"}, {1, "abort"}, {2, "hold"}};
constexpr Code kHighlightMap[] = {
    {0, "object-based"}, {1, "pictorial"}, {2, "presentation"}, {3, "color-to-highlight"}, {4, "monochrome-grayscale"}};

// Colour sources: keywords, and the names the selectors stand for.
constexpr Code kRGBSourceKeywords[] = {{1, "vsh-mode-rgb"}, {2, "vsh-mode-rgb-gamma1"}, {3, "Smpte-240m"}, {4, "sRGB"}};
// These entries are written with the syntax "name", as opposed to the keyword tables. A selector
// must not appear in both, because sourceText searches the keywords first and would never reach
// the name.
constexpr Code kRGBSourceNames[] = {{6, "Adobe RGB"}};
constexpr Code kCMYKSourceKeywords[] = {{1, "native-cmyk"}, {2, "swop"}};
constexpr Code kCMYKSourceNames[] = {{4, "FOGRA Gloss Coated CMYK"},
                                     {5, "FOGRA Matte Coated CMYK"},
                                     {6, "FOGRA Uncoated CMYK"},
                                     {7, "Japan Color 2001 Plus CMYK"},
                                     {8, "Japan Color 2001 (Type1:Art) CMYK"},
                                     {9, "Japan Color 2001 (Type2:Matte) CMYK"},
                                     {10, "Japan Color 2001 (Type3:Coated) CMYK"},
                                     {11, "Japan Color 2001 (Type4:Uncoated) CMYK"},
                                     {12, "FOGRA Web Offset CMYK"},
                                     {13, "FOGRA Plus CMYK"},
                                     {14, "Commercial CMYK"},
                                     {15, "Swop Plus CMYK"}};

// Building a string_view from a NULL pointer is undefined, so a missing string becomes an empty
// one and its element is written with no content.
const char* orEmpty(const char* s) { return s ? s : ""; }

// The media collection (or the media keyword of a source) into text.
void mediaText(Text& t, const _MEDIADATA& m) {
  // A source other than -1 replaces the whole description: a single "media" keyword is written and
  // the remaining fields are ignored.
  if (m.nSource != -1) {
    t.keyword(2, "media", m.nSource == 0 ? "post-fuser-inserter" : "");
    return;
  }
  t.open(2, "media-col", "collection");
  // A media key stands for the complete stock, so the collection is closed right after it and
  // type, weight, colour and size are left out. An empty key counts as no key.
  if (m.szMediaKey && !m.szMediaKey->empty()) {
    t.name(3, "media-key", *m.szMediaKey);
    t.close(2, "media-col");
    return;
  }
  // Types with a keyword come first; the other branches handle the codes missing from the table.
  // An unset or unknown type matches none of them and leaves the element out, while the fields
  // below are still written.
  if (const char* type = lookup(kMediaTypes, m.nMediaType)) {
    t.keyword(3, "media-type", type);
  } else if (m.nMediaType == 9 || m.nMediaType == 10) {
    // A custom type without a name still gets its element, with empty content. The temporary that
    // value_or returns lives until the call ends, by which time its text has been copied.
    t.name(3, "media-type", m.szCustomTypeName.value_or(""));
  } else if (m.nMediaType == 6) {
    // Pre-printed stock has no "media-type" element at all; "media-pre-printed" takes its place,
    // and recycled stock likewise writes "media-recycled".
    if (const char* pre = lookup(kPrePrinted, m.nPrePrinted)) t.keyword(3, "media-pre-printed", pre);
  } else if (m.nMediaType == 7) {
    t.keyword(3, "media-recycled", "standard");
  }
  // An order count is written only for tab stock, pre-cut tabs and the two custom types. A count
  // of 5 on type 3 is written, while the same count on type 0 is dropped.
  bool ordered = m.nMediaType == 2 || m.nMediaType == 3 || m.nMediaType == 9 || m.nMediaType == 10;
  if (ordered && m.nOrderCount != -1) t.integer(3, "media-order-count", m.nOrderCount);
  // Here -1 means unset, so a weight of 0 would be written. The order count and the hole count
  // follow the same rule.
  if (m.nWeight != -1) t.integer(3, "media-weight-metric", m.nWeight);
  if (m.szDescription) t.name(3, "media-description", *m.szDescription);
  if (m.nHoleCount != -1) t.integer(3, "media-hole-count", m.nHoleCount);
  if (const char* color = lookup(kMediaColors, m.nMediaColor))
    t.keyword(3, "media-color", color);
  else if (m.nMediaColor == 12)
    t.name(3, "media-color", m.szCustomColorName.value_or(""));
  // The size needs both dimensions, and here 0 means unset. With x 21590 and y 0 the whole
  // "media-size" collection is left out, not just one member.
  if (m.nXDimension != 0 && m.nYDimension != 0) {
    t.open(3, "media-size", "collection");
    t.simple(4, "x-dimension", "integer", std::to_string(m.nXDimension));
    t.simple(4, "y-dimension", "integer", std::to_string(m.nYDimension));
    t.close(3, "media-size");
  }
  // Sides 1 means no coating, 2 the front only and 4 the back only; any other value except -1
  // coats both. With sides 2 and coating 5 the front is "matte" and the back "none". If the
  // coating type is unknown, the coated side gets no element but an uncoated side still says
  // "none".
  if (m.nSidesCoated != -1) {
    const char* coating = lookup(kCoatings, m.nCoatingType);
    const char* front = m.nSidesCoated == 1 || m.nSidesCoated == 4 ? "none" : coating;
    const char* back = m.nSidesCoated == 1 || m.nSidesCoated == 2 ? "none" : coating;
    if (front) t.keyword(3, "media-front-coating", front);
    if (back) t.keyword(3, "media-back-coating", back);
  }
  if (const char* tooth = m.nTooth != -1 ? lookup(kTooth, m.nTooth) : nullptr) t.keyword(3, "media-tooth", tooth);
  if (const char* grain = m.nGrain != -1 ? lookup(kGrain, m.nGrain) : nullptr) t.keyword(3, "media-grain", grain);
  t.close(2, "media-col");
}

// Appends one command to a text that the caller owns, so that WriteJoticCommands can send it alone
// and fullColorText and WriteJoticPageExceptions can place it among other elements.
void commandText(Text& t, int32_t code, int32_t value) {
  // The check has to come before the table is indexed. A code below 0 or above 30 adds nothing and
  // isn't reported.
  if (code < 0 || code >= static_cast<int32_t>(std::size(kCommands))) return;
  const Command& c = kCommands[code];
  switch (c.form) {
    case Form::Nothing: return;
    case Form::Integer: t.integer(2, c.element, value); return;
    case Form::IntegerBlank: t.integer(2, c.element, value, true); return;
    case Form::Keyword:
    case Form::Enum: {
      const char* text = lookup(c.codes, value);
      // Orientation 0 has no row and takes "3"; output bin 13 has no row and no fallback, so no
      // element is written.
      if (!text) text = c.otherwise;
      if (text) t.simple(2, c.element, c.form == Form::Enum ? "enum" : "keyword", text);
      return;
    }
    case Form::KeywordSet:
      t.open(2, c.element, "1setOf");
      // All the rows are tried, not just the first match: job offset 3 writes "offset-set" and
      // "offset-subset". A value without a row leaves the set empty, but its opening and closing
      // tags are still written.
      for (const Code& k : c.codes)
        if (k.value == value) t.keyword(3, "value", k.text);
      t.close(2, c.element);
      return;
    case Form::IntegerSet:
      t.open(2, c.element, "1setOf");
      t.integer(3, "value", value);
      t.close(2, c.element);
      return;
    // The value is ignored here; the command's presence alone asks for slip sheets.
    case Form::SlipSheets:
      t.open(2, c.element, "collection");
      t.keyword(3, "separator-sheets-type", "slip-sheets");
      t.close(2, c.element);
      return;
  }
}

// One stored value sets graphics, images and text alike: 8 writes "200-lpi" three times. An
// unknown value writes none of the three.
void halftoneText(Text& t, int32_t value) {
  const char* keyword = lookup(kHalftones, value);
  if (!keyword) return;
  for (const char* element : {"halftone-graphics", "halftone-images", "halftone-text"}) t.keyword(2, element, keyword);
}

// Selector 0 means a profile given by name, and only then is the name argument used. Other
// selectors are looked up, first as keywords and then as fixed names: for RGB, 4 gives the keyword
// "sRGB" and 6 the name "Adobe RGB". A selector in neither table writes nothing.
void sourceText(Text& t, Codes keywords, Codes names, int32_t selector, const char* element, const char* name) {
  if (selector == 0) {
    if (name) t.name(2, element, name);
  } else if (const char* keyword = lookup(keywords, selector)) {
    t.keyword(2, element, keyword);
  } else if (const char* fixed = lookup(names, selector)) {
    t.name(2, element, fixed);
  }
}

// The pointer leads into the record's own string, so it is valid only until that string is changed
// or reset. An absent string gives NULL, which the callers' helpers treat as nothing to write.
const char* cstr(const JoticString& s) { return s ? s->c_str() : nullptr; }

void destinationText(Text& t, int32_t selector, const char* element, const char* name) {
  if (selector != 0 && selector != kJoticUnset) {
    // The last argument suppresses the line feed, so whatever follows continues on the same output
    // line. This differs from the named destination below, which ends its line.
    t.simple(2, element, "keyword", "system-specified", false);
  } else if (selector == 0 && name) {
    t.name(2, element, name);
  }
}

// Writes the colour fields shared by WriteJoticFullColor and WriteJoticPageExceptions, so both
// give the same elements in the same order. Integer fields equal to kJoticUnset and absent strings
// are skipped.
void fullColorText(Text& t, const _PAGEDATA& p) {
  // The order is tied to the command codes: index i is sent as code 16 + i, from lightness at 16
  // to black overprint at 25. A trapping value of 2 sits at index 6, becomes code 22 and writes
  // "off". Moving an entry would put its value under another element.
  const int32_t adjustments[] = {p.nLightness, p.nContrast,  p.nSaturation, p.nCyanRed,  p.nMagentaGreen,
                                 p.nYellowBlue, p.nTrapping, p.nTrapFast,   p.nTrapSlow, p.nBlackOverprint};
  for (int32_t i = 0; i < 10; ++i)
    if (adjustments[i] != kJoticUnset) commandText(t, 16 + i, adjustments[i]);
  if (p.szTRCName) {
    t.open(2, "trc", "collection");
    t.name(3, "trc-name", *p.szTRCName);
    t.close(2, "trc");
  }
  // The selector and the name are handled in two steps. The first passes no name, so selector 0
  // writes nothing there; the second passes 0 with the stored name. A record with both a known
  // selector and a name therefore gets two elements, the selector's first.
  sourceText(t, kRGBSourceKeywords, kRGBSourceNames, p.nRGBImagesSelector, "undefined-source-rgb-images", nullptr);
  sourceText(t, kRGBSourceKeywords, kRGBSourceNames, 0, "undefined-source-rgb-images", cstr(p.szRGBImagesName));
  // Text and graphics share one selector and one name in the record, so the same setting is
  // written under both elements. The CMYK sources below follow the same pattern.
  for (const char* e : {"undefined-source-rgb-text", "undefined-source-rgb-graphics"})
    sourceText(t, kRGBSourceKeywords, kRGBSourceNames, p.nRGBTextSelector, e, nullptr);
  for (const char* e : {"undefined-source-rgb-text", "undefined-source-rgb-graphics"})
    sourceText(t, kRGBSourceKeywords, kRGBSourceNames, 0, e, cstr(p.szRGBTextName));
  sourceText(t, kCMYKSourceKeywords, kCMYKSourceNames, p.nCMYKImagesSelector, "undefined-source-cmyk-images",
             nullptr);
  sourceText(t, kCMYKSourceKeywords, kCMYKSourceNames, 0, "undefined-source-cmyk-images", cstr(p.szCMYKImagesName));
  for (const char* e : {"undefined-source-cmyk-text", "undefined-source-cmyk-graphics"})
    sourceText(t, kCMYKSourceKeywords, kCMYKSourceNames, p.nCMYKTextSelector, e, nullptr);
  for (const char* e : {"undefined-source-cmyk-text", "undefined-source-cmyk-graphics"})
    sourceText(t, kCMYKSourceKeywords, kCMYKSourceNames, 0, e, cstr(p.szCMYKTextName));
  // Gray sources have no selector, only names. As with RGB and CMYK, the text name serves for
  // graphics as well.
  if (p.szGrayImagesName) t.name(2, "undefined-source-gray-images", *p.szGrayImagesName);
  if (p.szGrayTextName) {
    t.name(2, "undefined-source-gray-text", *p.szGrayTextName);
    t.name(2, "undefined-source-gray-graphics", *p.szGrayTextName);
  }
  // One destination covers both sides of the sheet. As with the sources, the selector is written
  // first without a name, then the name with selector 0.
  for (const char* e : {"color-destination-profile-front", "color-destination-profile-back"})
    destinationText(t, p.nDestinationSelector, e, nullptr);
  for (const char* e : {"color-destination-profile-front", "color-destination-profile-back"})
    destinationText(t, 0, e, cstr(p.szDestinationName));
  // The order must match command codes 26, 27 and 28: images, text, graphics. All three search the
  // same intent table, so a swapped entry would still write a valid keyword, under the wrong
  // element.
  const int32_t intents[] = {p.nImageRendering, p.nTextRendering, p.nGraphicRendering};
  for (int32_t i = 0; i < 3; ++i)
    if (intents[i] != kJoticUnset) commandText(t, 26 + i, intents[i]);
  if (p.nAntialiasing != kJoticUnset) commandText(t, 14, p.nAntialiasing);
  if (p.nHalftone != kJoticUnset) halftoneText(t, p.nHalftone);
  if (p.nOutputColor != kJoticUnset) commandText(t, 30, p.nOutputColor);
}

// The highlight colour's custom collection: RGB or HSV members.
void customColorText(Text& t, const char* element, bool rgb, int32_t a, int32_t b, int32_t c) {
  t.open(2, element, "collection");
  if (rgb) {
    t.open(3, "color-srgb-col", "collection");
    t.integer(4, "color-srgb-red", a);
    t.integer(4, "color-srgb-green", b);
    t.integer(4, "color-srgb-blue", c);
    t.close(3, "color-srgb-col");
  } else {
    t.open(3, "color-hsv-col", "collection");
    t.integer(4, "color-hsv-hue", a);
    t.integer(4, "color-hsv-saturation", b);
    t.integer(4, "color-hsv-value", c);
    t.close(3, "color-hsv-col");
  }
  t.close(2, element);
}

}  // namespace

// ---- Document frame ---------------------------------------------------------------

int WriteJoticHeader(const JoticWriteSink* sink, int version) {
  Text t;
  t.line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  // The version supplies the last digit of the DTD's file name: 3 gives "jotic-v02023.dtd".
  // Outside 0 to 5 the DOCTYPE line is left out, and the root element is the same either way.
  if (version >= 0 && version <= 5)
    t.line(0, "<!DOCTYPE jotic SYSTEM \"jotic-v0202" + std::to_string(version) + ".dtd\">");
  t.line(0, "<jotic version=\"1.0\" xml:lang=\"en-US\" cpss-version=\"2.01\">");
  t.writeTo(sink);
  return 0;
}

// Closes the root element that WriteJoticHeader opened, so it has to be the last thing written. No
// line feed follows it.
int WriteJoticTrailer(const JoticWriteSink* sink) {
  Text t;
  t.raw("</jotic>");
  t.writeTo(sink);
  return 0;
}

// Leaves the element open across calls. The job's attributes have to be written between this and
// WriteJoticJobAttribEnd, which closes it.
int WriteJoticJobAttribStart(const JoticWriteSink* sink) {
  Text t;
  t.line(1, "<job-template-attributes>");
  t.writeTo(sink);
  return 0;
}

int WriteJoticJobAttribEnd(const JoticWriteSink* sink) {
  Text t;
  t.line(1, "</job-template-attributes>");
  t.writeTo(sink);
  return 0;
}

int WriteJoticOpAttrib(const JoticWriteSink* sink, int flag, const char* jobName, const char* userName) {
  Text t;
  // A flag other than 0 writes only the recipient, taken from userName, and ignores jobName. It
  // adds no surrounding element, so it belongs inside one that is already open; flag 0 writes the
  // whole operation-attributes block with its own tags.
  if (flag != 0) {
    t.name(2, "job-recipient-name", orEmpty(userName));
  } else {
    t.line(1, "<jotic-operation-attributes>");
    t.name(2, "job-name", orEmpty(jobName));
    t.name(2, "requesting-user-name", orEmpty(userName));
    t.simple(2, "document-format", "mimeMediaType", "application/postscript");
    t.line(1, "</jotic-operation-attributes>");
  }
  t.writeTo(sink);
  return 0;
}

// ---- Commands and halftone ----------------------------------------------------------

int WriteJoticCommands(const JoticWriteSink* sink, int32_t code, int32_t value) {
  Text t;
  commandText(t, code, value);
  t.writeTo(sink);
  return 0;
}

int WriteJoticHalfTone(const JoticWriteSink* sink, int32_t value) {
  Text t;
  halftoneText(t, value);
  t.writeTo(sink);
  return 0;
}

// ---- Media and finishing ---------------------------------------------------------------

int WriteJoticMedia(const JoticWriteSink* sink, const _MEDIADATA* media) {
  // A NULL record counts as nothing to write, not as an error: the result is 0 either way, and the
  // sink isn't called.
  if (!media) return 0;
  Text t;
  mediaText(t, *media);
  t.writeTo(sink);
  return 0;
}

int WriteJoticFinishing(const JoticWriteSink* sink, const _FINISHINGDATA* f) {
  if (!f) return 0;
  Text t;
  // Coil punching is looked up on its own and gets its own "finishings" set, whatever the template
  // and the other codes say. 255 gives 254 and 257 gives 256; other values write nothing.
  if (const char* coil = lookup(kCoilPunchFinishings, f->nCoilPunch)) {
    t.open(2, "finishings", "1setOf");
    t.simple(3, "value", "enum", coil);
    t.close(2, "finishings");
  }
  // A named template takes the place of the staple, fold and punch codes, which are then not
  // written. It doesn't affect the booklet part further down, which still reads those codes.
  if (f->szFinishingTemplate) {
    t.open(2, "finishings-col", "collection");
    t.name(3, "finishing-template", *f->szFinishingTemplate);
    t.close(2, "finishings-col");
  } else if (f->nStapleOptions != -1 || f->nFoldOptions != -1 || f->nHolePunchOptions != -1) {
    t.open(2, "finishings", "1setOf");
    if (const char* v = f->nStapleOptions != -1 ? lookup(kStapleFinishings, f->nStapleOptions) : nullptr)
      t.simple(3, "value", "enum", v);
    if (const char* v = f->nFoldOptions != -1 ? lookup(kFoldFinishings, f->nFoldOptions) : nullptr)
      t.simple(3, "value", "enum", v);
    // The hole count depends on the punch option: with the option at -1 a count is not written.
    // Option 31 with count code 36 gives 93 and 91, while option 38 has no row for its position
    // and gives the count alone.
    if (f->nHolePunchOptions != -1) {
      if (const char* v = lookup(kPunchFinishings, f->nHolePunchOptions)) t.simple(3, "value", "enum", v);
      if (const char* v = lookup(kHoleCountFinishings, f->nHolePunchNumHoles)) t.simple(3, "value", "enum", v);
    }
    t.close(2, "finishings");
  }
  // Either a square fold or a trim is enough to write the booklet collection. With fold 23, square
  // fold 64 and no trim it holds the fold type "short-edge-n-sheet-convex", square fold "normal",
  // staple type "none", trim type "none" and width 0.
  if (f->nSquareFold != -1 || f->nTrimWidth != -1) {
    t.open(2, "finishings-col", "collection");
    t.open(3, "booklet-making", "collection");
    if (const char* v = lookup(kBookletFoldTypes, f->nFoldOptions)) t.keyword(4, "booklet-fold-type", v);
    if (f->nStapleOptions == 7) t.keyword(4, "booklet-fold-type", "short-edge-n-sheet-convex");
    if (const char* v = lookup(kSquareFoldTypes, f->nSquareFold)) t.keyword(4, "booklet-square-fold-type", v);
    if (f->nFoldOptions == 23) t.keyword(4, "booklet-staple-type", "none");
    if (f->nStapleOptions == 7) t.keyword(4, "booklet-staple-type", "standard");
    // The trim type and width are written as a pair in both cases, so an untrimmed booklet states
    // width 0 instead of leaving the member out.
    if (f->nTrimWidth == -1) {
      t.keyword(4, "booklet-trim-type", "none");
      t.integer(4, "booklet-trim-width", 0);
    } else {
      t.keyword(4, "booklet-trim-type", "trim-width");
      t.integer(4, "booklet-trim-width", f->nTrimWidth);
    }
    t.close(3, "booklet-making");
    t.close(2, "finishings-col");
  }
  t.writeTo(sink);
  return 0;
}

// ---- Job notes, resolution ----------------------------------------------------------------

int WriteJoticJobNotes(const JoticWriteSink* sink, const _JOBNOTESDATA* n) {
  if (!n) return 0;
  Text t;
  if (n->szMessage) t.simple(2, "job-message-to-operator", "text", *n->szMessage);
  if (n->szRecipient) t.name(2, "job-recipient-name", *n->szRecipient);
  if (n->szSheetMessage) t.simple(2, "job-sheet-message", "text", *n->szSheetMessage);
  if (n->szAdditionalInfo) t.simple(2, "job-accounting-data", "text", *n->szAdditionalInfo);
  t.writeTo(sink);
  return 0;
}

int WriteJoticResolution(const JoticWriteSink* sink, const _RESOLUTIONDATA* r) {
  if (!r) return 0;
  Text t;
  t.open(2, "printer-resolution", "resolution");
  t.integer(3, "cross-feed", r->nCrossFeed);
  t.integer(3, "feed-direction", r->nFeedDirection);
  t.integer(3, "units", r->nUnits);
  t.close(2, "printer-resolution");
  t.writeTo(sink);
  return 0;
}

// ---- Special pages, pads, covers ----------------------------------------------------------

namespace {
// Any kind other than 0 and 1 gives NULL. The start and end functions both ask here, so an unknown
// kind writes neither tag and the document stays balanced.
const char* specialPagesElement(int kind) { return kind == 0 ? "page-overrides" : kind == 1 ? "insert-sheet" : nullptr; }
// Compares ASCII letters without regard to case and doesn't depend on the locale; other bytes must
// be equal. NULL equals nothing, and that test has to come before the string_view is built.
bool equalsIgnoringCase(const char* a, std::string_view b) {
  if (!a) return false;
  std::string_view s(a);
  if (s.size() != b.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(s[i]) != lower(b[i])) return false;
  }
  return true;
}
}  // namespace

// Opens the set that WriteJoticPageExceptions or WriteJoticInserts then fills with "value"
// entries, one call each. WriteJoticSpecialPagesEnd must follow with the same kind, or the closing
// tag won't match.
int WriteJoticSpecialPagesStart(const JoticWriteSink* sink, int kind) {
  if (const char* element = specialPagesElement(kind)) {
    Text t;
    t.open(2, element, "1setOf");
    t.writeTo(sink);
  }
  return 0;
}

int WriteJoticSpecialPagesEnd(const JoticWriteSink* sink, int kind) {
  if (const char* element = specialPagesElement(kind)) {
    Text t;
    t.close(2, element);
    t.writeTo(sink);
  }
  return 0;
}

int WriteJoticInserts(const JoticWriteSink* sink, int32_t afterPage, int32_t count, const _MEDIADATA* media) {
  Text t;
  t.open(3, "value", "collection");
  t.integer(3, "insert-after-page-number", afterPage);
  t.integer(3, "insert-count", count);
  if (media) mediaText(t, *media);
  t.close(3, "value");
  t.writeTo(sink);
  return 0;
}

int WriteJoticPads(const JoticWriteSink* sink, const char* backCover, int32_t sheetsPerPad, const _MEDIADATA* media) {
  Text t;
  t.open(1, "pad-printing", "collection");
  // The back cover is recognised by its text, and the result is kept because it decides both the
  // cover collection and the printing type. The media is written only for a blank back cover; with
  // any other text it is ignored.
  bool blankBack = equalsIgnoringCase(backCover, "Blank Back Cover");
  if (blankBack) {
    t.open(2, "cover-back-pad", "collection");
    if (media) mediaText(t, *media);
    t.close(2, "cover-back-pad");
  }
  // 0 means that no pad size was given, so the element is left out.
  if (sheetsPerPad != 0) t.integer(2, "number-of-sheets-per-pad", sheetsPerPad);
  // A name that is neither of the two, or NULL, leaves the printing type out, though the
  // "pad-printing" collection is still written.
  if (equalsIgnoringCase(backCover, "No Back Cover"))
    t.keyword(2, "pad-printing-type", "pads-single-no-cover");
  else if (blankBack)
    t.keyword(2, "pad-printing-type", "pads-single-back-cover");
  t.close(1, "pad-printing");
  t.writeTo(sink);
  return 0;
}

int WriteJoticCovers(const JoticWriteSink* sink, int which, int32_t coverType, const _MEDIADATA* media) {
  const char* element = which == 0 ? "cover-front" : which == 1 ? "cover-back" : nullptr;
  // Only 0 (front) and 1 (back) name a cover; anything else returns before the sink is used. An
  // unknown cover type is milder: the collection is written without its "cover-type".
  if (!element) return 0;
  Text t;
  t.open(2, element, "collection");
  if (const char* type = lookup(kCoverTypes, coverType)) t.keyword(3, "cover-type", type);
  if (media) mediaText(t, *media);
  t.close(2, element);
  t.writeTo(sink);
  return 0;
}

// The arguments run x side 1, x side 2, y side 1, y side 2, all of one type, so the compiler won't
// catch a swap. All four are written, zeros included.
int WriteJoticImageShift(const JoticWriteSink* sink, int32_t xSide1, int32_t xSide2, int32_t ySide1, int32_t ySide2) {
  Text t;
  t.integer(2, "x-side1-image-shift", xSide1);
  t.integer(2, "x-side2-image-shift", xSide2);
  t.integer(2, "y-side1-image-shift", ySide1);
  t.integer(2, "y-side2-image-shift", ySide2);
  t.writeTo(sink);
  return 0;
}

// ---- Save disposition, highlight colour, forms, accounting, page ranges ----------------------

int WriteJoticJobTypes(const JoticWriteSink* sink, const _JOBDATA* job) {
  if (!job) return 0;
  Text t;
  // The types fall into groups: 1 holds the job, 4 adds no element, 0 states that nothing is
  // saved, 2 saves only and 3 prints and saves. Any other type writes an empty disposition
  // collection.
  switch (job->nJobType) {
    case 1: t.keyword(3, "job-hold-until", "indefinite"); break;
    case 4: break;
    case 0:
      t.open(2, "job-save-disposition", "collection");
      t.keyword(3, "save-disposition", "none");
      t.close(2, "job-save-disposition");
      break;
    case 2:
    case 3:
      t.open(2, "job-save-disposition", "collection");
      t.keyword(3, "save-disposition", job->nJobType == 2 ? "save-only" : "print-save");
      t.open(3, "save-info", "1setOf");
      t.open(4, "value", "collection");
      // The location, name and format are optional one by one. Save format 2 gives
      // "application/pdf", and a format without a row is left out while "save-info" keeps its
      // other members.
      if (job->szSaveLocation) t.simple(5, "save-location", "uri", *job->szSaveLocation);
      if (job->szSaveName) t.name(5, "save-name", *job->szSaveName);
      if (const char* format = lookup(kSaveFormats, job->nSaveFormat))
        t.simple(5, "save-document-format", "mimeMediaType", format);
      t.close(4, "value");
      t.close(3, "save-info");
      t.close(2, "job-save-disposition");
      break;
    default:
      t.open(2, "job-save-disposition", "collection");
      t.close(2, "job-save-disposition");
      break;
  }
  t.writeTo(sink);
  return 0;
}

int WriteJoticHLC(const JoticWriteSink* sink, const _HLCDATA* h) {
  if (!h) return 0;
  Text t;
  // The printing colour and the mapping colour are handled separately, so either can be set alone.
  // -1 means unset, and the codes in the tables are tried before the two special ones, 12 and 14.
  if (h->nPrintingColor != -1) {
    if (const char* k = lookup(kHighlightColorants, h->nPrintingColor)) {
      t.keyword(2, "highlight-colorant", k);
    } else if (h->nPrintingColor == 12) {
      // Code 12 is a custom colour: the flag chooses which three fields are read, and the keyword
      // "other" follows the collection. Fields of the colour model not chosen are ignored.
      bool rgb = h->bPrintingIsRGB != 0;
      customColorText(t, "highlight-colorant-color-custom-col", rgb, rgb ? h->nPrintingRed : h->nPrintingHue,
                      rgb ? h->nPrintingGreen : h->nPrintingSaturation, rgb ? h->nPrintingBlue : h->nPrintingValue);
      t.keyword(2, "highlight-colorant", "other");
    } else if (h->nPrintingColor == 14) {
      // Code 14 refers to a numbered custom colour by a name built from its index: index 3 gives
      // "orvel-custom-color-3".
      t.name(2, "highlight-colorant-color", "orvel-custom-color-" + std::to_string(h->nPrintingCustomIndex));
    }
  }
  if (h->nMappingColor != -1) {
    // The mapping table is searched here rather than the printing one, so 8 gives "black"; as a
    // printing colour the same code writes nothing.
    if (const char* k = lookup(kHighlightMapColors, h->nMappingColor)) {
      t.keyword(2, "highlight-map-color", k);
    } else if (h->nMappingColor == 12) {
      bool rgb = h->bMappingIsRGB != 0;
      customColorText(t, "highlight-map-color-custom-col", rgb, rgb ? h->nMappingRed : h->nMappingHue,
                      rgb ? h->nMappingGreen : h->nMappingSaturation, rgb ? h->nMappingBlue : h->nMappingValue);
      t.keyword(2, "highlight-map-color", "other");
    } else if (h->nMappingColor == 14) {
      t.name(2, "highlight-map-color", "orvel-custom-color-" + std::to_string(h->nMappingCustomIndex));
    }
  }
  if (h->nMismatchAction != -1)
    if (const char* k = lookup(kHighlightMismatch, h->nMismatchAction)) t.keyword(2, "highlight-colorant-mismatch", k);
  if (h->nMappingAlgorithm != -1)
    if (const char* k = lookup(kHighlightMap, h->nMappingAlgorithm)) t.keyword(2, "highlight-map", k);
  t.writeTo(sink);
  return 0;
}

int WriteJoticBackgroundForms(const JoticWriteSink* sink, const _BGFORMSDATA* f) {
  if (!f) return 0;
  Text t;
  // Saving a new form and using an existing one are independent, and a record with both names
  // writes both parts. The repository location and the TIFF format are fixed; only the name comes
  // from the record.
  if (f->szNewFormName) {
    t.open(2, "form-save", "collection");
    t.keyword(3, "form-save-disposition", "save-only");
    t.open(3, "form-save-info", "1setOf");
    t.open(4, "value", "collection");
    t.simple(5, "form-save-location", "uri", "file:///form-repository/");
    t.name(5, "form-save-name", *f->szNewFormName);
    t.simple(5, "form-save-format", "mimeMediaType", "application/X-single-page-tiff");
    t.close(4, "value");
    t.close(3, "form-save-info");
    t.close(2, "form-save");
  }
  // The cycle start and the two offsets belong to the existing form. They are written even when 0,
  // and ignored when no existing form is named.
  if (f->szExistingFormName) {
    t.open(2, "forms-col", "1setOf");
    t.open(3, "value", "collection");
    t.name(4, "form-name", *f->szExistingFormName);
    t.integer(4, "form-cycle-start", f->nCycleStart);
    t.integer(4, "forms-x-image-shift", f->nXOffset);
    t.integer(4, "forms-y-image-shift", f->nYOffset);
    t.close(3, "value");
    t.close(2, "forms-col");
  }
  t.writeTo(sink);
  return 0;
}

// Both elements are written in every call, with NULL as empty content, so a caller that wants no
// accounting must not call this at all.
int WriteJoticAccounting(const JoticWriteSink* sink, const char* userId, const char* accountId) {
  Text t;
  t.name(2, "job-accounting-user-id", orEmpty(userId));
  t.name(2, "job-account-id", orEmpty(accountId));
  t.writeTo(sink);
  return 0;
}

// Writes a set with a single range in it: 3 and 7 give a lower bound of 3 and an upper bound of 7.
// A second call would add a second "page-ranges" element, not a second range.
int WriteJoticPageRanges(const JoticWriteSink* sink, int32_t lower, int32_t upper) {
  Text t;
  t.open(2, "page-ranges", "1setOf");
  t.range(3, lower, upper);
  t.close(2, "page-ranges");
  t.writeTo(sink);
  return 0;
}

// ---- Full colour and page exceptions ------------------------------------------------------

int WriteJoticTRC(const JoticWriteSink* sink, const char* name) {
  if (!name) return 0;
  Text t;
  t.open(2, "trc", "collection");
  t.name(3, "trc-name", name);
  t.close(2, "trc");
  t.writeTo(sink);
  return 0;
}

// Writes one element per call, so a caller that wants text and graphics alike has to call twice
// with different element names. The name matters only with selector 0.
int WriteJoticRGBSource(const JoticWriteSink* sink, int32_t selector, const char* element, const char* name) {
  if (!element) return 0;
  Text t;
  sourceText(t, kRGBSourceKeywords, kRGBSourceNames, selector, element, name);
  t.writeTo(sink);
  return 0;
}

int WriteJoticCMYKSource(const JoticWriteSink* sink, int32_t selector, const char* element, const char* name) {
  if (!element) return 0;
  Text t;
  sourceText(t, kCMYKSourceKeywords, kCMYKSourceNames, selector, element, name);
  t.writeTo(sink);
  return 0;
}

int WriteJoticColorDestination(const JoticWriteSink* sink, int32_t selector, const char* element, const char* name) {
  if (!element) return 0;
  Text t;
  destinationText(t, selector, element, name);
  t.writeTo(sink);
  return 0;
}

int WriteJoticFullColor(const JoticWriteSink* sink, const _PAGEDATA* page) {
  if (!page) return 0;
  Text t;
  fullColorText(t, *page);
  t.writeTo(sink);
  return 0;
}

// Builds one entry of the "page-overrides" set and sends it in a single write. It has to come
// between the start and end calls for kind 0, since it writes only its own "value" collection.
int WriteJoticPageExceptions(const JoticWriteSink* sink, const _PAGEDATA* p, const _MEDIADATA* media) {
  if (!p) return 0;
  Text t;
  t.open(3, "value", "collection");
  t.open(3, "input-documents", "1setOf");
  t.range(4, p->nInputDocumentsLower, p->nInputDocumentsUpper);
  t.close(3, "input-documents");
  t.open(3, "pages", "1setOf");
  t.range(4, p->nPagesLower, p->nPagesUpper);
  t.close(3, "pages");
  // Unlike the fields after it, the side setting has no flag and goes straight to the lookup; a
  // value outside 0 to 2 simply writes no element.
  commandText(t, 2, p->nSides);
  // A flag says whether the darkness value and the four shifts were given, so 0 remains a setting
  // that can be written. The one shift flag covers all four numbers together.
  if (p->bHasLightenDarken) commandText(t, 5, p->nLightenDarken);
  if (p->bHasImageShift) {
    t.integer(3, "x-side1-image-shift", p->nXSide1Shift);
    t.integer(3, "x-side2-image-shift", p->nXSide2Shift);
    t.integer(3, "y-side1-image-shift", p->nYSide1Shift);
    t.integer(3, "y-side2-image-shift", p->nYSide2Shift);
  }
  if (media) mediaText(t, *media);
  fullColorText(t, *p);
  t.close(3, "value");
  t.writeTo(sink);
  return 0;
}

// Releases the record's eight strings and leaves its numbers as they are. Call it after the record
// has been emitted, because pointers taken from those strings are no longer valid. A second call
// does no harm, and NULL is accepted.
void FinalizePageData(_PAGEDATA* page) {
  if (!page) return;
  // The list holds addresses, because a list of the strings themselves would hold copies and the
  // record would keep its own. A string field added to the record needs its address here too.
  for (JoticString* s : {&page->szTRCName, &page->szRGBImagesName, &page->szRGBTextName, &page->szCMYKImagesName,
                         &page->szCMYKTextName, &page->szGrayImagesName, &page->szGrayTextName,
                         &page->szDestinationName})
    s->reset();
}
