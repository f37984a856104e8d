// The paper names the finishers take, and how a name is read.
//
// No process-wide state.
#include "paperoutput/finishing/PaperSizeSupport.h"

#include <cstring>
#include <string>

#include "platform/print.h"
#include "services/PaneServices.h"
#include "services/TicketAccess.h"

namespace {

// How a listed name is matched.
enum class Match {
  legacy,     // a legacy media name: class and size name
  sizeName,   // a bare size name, under the classes given
  dimensions, // "WxH": the dimensions of a self-describing name
  text,       // a PPD or display name, found as written
};

struct SupportedSize {
  const char* listed;       // as the list names it
  Match match;
  const char* classes[2];   // legacy / sizeName: the classes it may carry ("" none)
  const char* sizes[2];     // legacy / sizeName: the size names it stands for
};

// The square-fold and trimming unit's sizes, in the order they are listed
// (the stored list holds "328x453" twice; it is kept once).
const SupportedSize kFinisherSizes[] = {
    {"8.5 x 13", Match::text, {}, {}},
    {"328x453", Match::dimensions, {}, {}},
    {"226x310", Match::dimensions, {}, {}},
    {"226 x 310", Match::text, {}, {}},
    {"8K", Match::text, {}, {}},
    {"SRA 3", Match::text, {}, {}},
    {"13 x 18", Match::text, {}, {}},
    {"b4", Match::sizeName, {"jis", ""}, {"b4"}},
    {"na-legal", Match::legacy, {"na"}, {"legal"}},
    {"tabloid", Match::legacy, {"", "na"}, {"tabloid", "ledger"}},
    {"a3", Match::sizeName, {"iso", ""}, {"a3", "sra3"}},
    {"na-letter", Match::legacy, {"na"}, {"letter"}},
    {"Oversized A4", Match::text, {}, {}},
    {"9x11", Match::dimensions, {}, {}},
    {"12 x 18", Match::text, {}, {}},
    {"12x18", Match::dimensions, {}, {}},
    {"310x432", Match::dimensions, {}, {}},
    {"215x315", Match::dimensions, {}, {}},
    {"8.5x13", Match::dimensions, {}, {}},
    {"13x18", Match::dimensions, {}, {}},
    {"11 x 15", Match::text, {}, {}},
    {"11x15", Match::dimensions, {}, {}},
    {"iso-a4", Match::legacy, {"iso"}, {"a4"}},
    {"328 x 453", Match::text, {}, {}},
    {"310 x 432", Match::text, {}, {}},
    {"215 x 315", Match::text, {}, {}},
    {"Oversized Tabloid", Match::text, {}, {}},
    {"Letter Tab", Match::text, {}, {}},
    {"9 x 11", Match::text, {}, {}},
};

const SupportedSize kCoilPunchSizes[] = {
    {"iso-a4", Match::legacy, {"iso"}, {"a4"}},
    {"na-letter", Match::legacy, {"na"}, {"letter"}},
};

// The size list of the refusal alerts; the inch marks are U+201D.
const char kFinisherSizesText[] =
    "A4, 11 x 15\u201D, Letter (8.5 x 11\u201D), Legal (8.5 x 14\u201D), Tabloid (11 x 17\u201D), 8.5 x 13\u201D, "
    "Letter Tab (9 x 11\u201D), 11 x 15\u201D, Oversized Tabloid (12 x 18), 13 x 18\u201D, A3 (297 x 420), "
    "JIS B4 (257 x 364), Oversized A4 (223 x 297mm), SRA3 (320 x 450), 8K (267 x 388mm), 8K (270 x 390mm), "
    "215 x 315mm, 226 x 310mm, 310 x 432mm, and 328 x 453mm.";

// The classes of media names (PWG 5101.1).
const char* const kMediaClasses[] = {"iso", "na", "jis", "jpn", "prc", "roc", "om", "oe", "asme", "choice"};

struct PaperName {
  bool media = false;    // built as a media name
  std::string cls;       // "" when it has none
  std::string size;
  std::string dimensions;  // "WxH" of a self-describing name
};

bool isMediaClass(const std::string& s) {
  for (const char* c : kMediaClasses)
    if (s == c) return true;
  return false;
}

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Letters, digits, '.' and '-': the characters of a media size name.
bool isSizeName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!isLower(c) && !isDigit(c) && c != '.' && c != '-') return false;
  return true;
}
bool isNumber(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!isDigit(c) && c != '.') return false;
  return true;
}

// "WxHmm" or "WxHin": the dimensions "WxH", else "".
std::string dimensionsOf(const std::string& s) {
  if (s.size() < 2) return {};
  const std::string unit = s.substr(s.size() - 2);
  if (unit != "mm" && unit != "in") return {};
  const std::string wh = s.substr(0, s.size() - 2);
  const size_t x = wh.find('x');
  if (x == std::string::npos || !isNumber(wh.substr(0, x)) || !isNumber(wh.substr(x + 1))) return {};
  return wh;
}

// class_size_WxHunit (self-describing), class-size (legacy) or a bare size
// name ("tabloid"); anything else is not a media name.
PaperName parse(const std::string& name) {
  PaperName out;
  const size_t first = name.find('_');
  const size_t last = name.rfind('_');
  if (first != std::string::npos && last > first) {
    const std::string cls = name.substr(0, first);
    const std::string size = name.substr(first + 1, last - first - 1);
    const std::string dimensions = dimensionsOf(name.substr(last + 1));
    if (isMediaClass(cls) && isSizeName(size) && !dimensions.empty()) out = {true, cls, size, dimensions};
    return out;
  }
  if (first != std::string::npos) return out;
  if (const size_t dash = name.find('-'); dash != std::string::npos) {
    const std::string cls = name.substr(0, dash);
    const std::string size = name.substr(dash + 1);
    if (isMediaClass(cls) && isSizeName(size)) return {true, cls, size, {}};
  }
  if (isSizeName(name)) out = {true, {}, name, {}};
  return out;
}

bool listed(const char* const (&list)[2], const std::string& value) {
  for (const char* v : list)
    if (v && value == v) return true;
  return false;
}

bool matches(const SupportedSize& s, const PaperName& paper, const std::string& whole) {
  if (!paper.media) {
    // A PPD or display name: as written, as the printing system shows it.
    return (s.match == Match::text || s.match == Match::dimensions || s.match == Match::legacy) &&
           whole.find(s.listed) != std::string::npos;
  }
  switch (s.match) {
    case Match::legacy:
    case Match::sizeName: return listed(s.classes, paper.cls) && listed(s.sizes, paper.size);
    case Match::dimensions: return !paper.dimensions.empty() && paper.dimensions == s.listed;
    case Match::text: return false;
  }
  return false;
}

template <size_t N>
bool anyMatches(const SupportedSize (&sizes)[N], CFStringRef paperName) {
  if (!paperName || CFGetTypeID(paperName) != CFStringGetTypeID()) return false;
  const CFIndex length = CFStringGetMaximumSizeForEncoding(CFStringGetLength(paperName), kCFStringEncodingUTF8) + 1;
  std::string buffer(static_cast<size_t>(length), '\0');
  if (!CFStringGetCString(paperName, buffer.data(), length, kCFStringEncodingUTF8)) return false;
  buffer.resize(std::strlen(buffer.c_str()));
  const PaperName paper = parse(buffer);
  for (const SupportedSize& s : sizes)
    if (matches(s, paper, buffer)) return true;
  return false;
}

}  // namespace

namespace {

// The paper-info ticket of the current session's page format, or NULL.
PMTicketRef currentPaperInfo() {
  PMTicketRef format = nullptr, paper = nullptr;
  if (GetTicketFromSession(GetCurrentPrintSession(), kPDE_PMPageFormatRef, &format) != noErr || !format) return nullptr;
  if (PMTicketGetTicket(format, kPMPaperInfoTicket, 0, &paper) != kPMNoError || !paper) return nullptr;
  return paper;
}

}  // namespace

Boolean GetCurrentPaperRect(PMRect* rect) {
  PMTicketRef paper = currentPaperInfo();
  return rect && paper &&
         PMTicketGetPMRect(paper, kPMTopLevel, kPMTopLevel, kPMUnadjustedPaperRectKey, rect) == kPMNoError;
}

CFStringRef CopyCurrentPaperName() {
  PMTicketRef paper = currentPaperInfo();
  if (!paper) return nullptr;
  CFStringRef name = nullptr;
  if (PMTicketGetCFString(paper, kPMTopLevel, kPMTopLevel, kPMPaperNameKey, &name) != kPMNoError || !name)
    return nullptr;
  CFRetain(name);
  return name;
}

Boolean IsSupportedFinisherPaperName(CFStringRef paperName) { return anyMatches(kFinisherSizes, paperName); }

Boolean checkForSupportedPaperSize() {
  CFStringRef name = CopyCurrentPaperName();
  const Boolean supported = IsSupportedFinisherPaperName(name);
  if (name) CFRelease(name);
  return supported;
}

Boolean IsCoilPunchPaperName(CFStringRef paperName) { return anyMatches(kCoilPunchSizes, paperName); }

CFStringRef SupportedFinisherPaperSizesText() {
  return CFStringCreateWithCString(kCFAllocatorDefault, kFinisherSizesText, kCFStringEncodingUTF8);
}
