// The current printer's PPD, the PPD keyword <-> ticket value tables and the
// installed options. See PPDAccess.h.
//
// Process-wide state of this file:
//   printers   one record per print session whose printer's PPD is open or
//              whose installed options are loaded, each with
//     ppd                     the open PPD of the session's printer, or NULL
//     installableOptionsDict  option keyword -> marked choice keyword of the
//                             "InstallableOptions" group; NULL while unloaded
//     featureMap              the feature table given to LoadInstallableOptions
//   Every call without a session argument works on the record of the current
//   print session (GetCurrentPrintSession); with no current session, on the
//   record of no session (options loaded from a PPD the caller opened). So
//   two panes of one process, each with its own session, never see each
//   other's printer.
//
// libcups marks its PPD calls deprecated; they are the ones this file exists
// to call.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include "services/PPDAccess.h"

#include <cstdio>
#include <cstring>
#include <list>
#include <string>

#include "platform/system.h"
#include "services/PaneServices.h"

namespace {

// The PPD and installed options of one print session's printer.
struct PrinterPPD {
  // Only compared, not retained here. A session has to be given up through PPDReleasePrintSession
  // before it dies, or a later session at the same address would find this record.
  PMPrintSession session;  // NULL: the record used without a session
  // Owned by the record and closed by closePPD. Options and choices found in it point into it and
  // die with it.
  ppd_file_t* ppd = nullptr;
  // Owned by the record: created by LoadInstallableOptions, released by unloadOptions. It holds
  // its own strings, so it stays usable after the PPD is closed.
  CFMutableDictionaryRef installableOptionsDict = nullptr;
  // Borrowed from the caller of LoadInstallableOptions, so the table must outlive the load. The
  // lookups walk it until a row whose featureKey is NULL.
  const _InstalledFeatureMap* featureMap = nullptr;
};

// A list, so that a record stays where it is while others come and go.
std::list<PrinterPPD> printers;

// NULL is a key like the others here: it finds the record used without a session, if there is one.
PrinterPPD* findPrinter(PMPrintSession session) {
  for (PrinterPPD& record : printers)
    if (record.session == session) return &record;
  return nullptr;
}

// Creates the record when it is missing, so it is meant for callers about to store something in
// it; plain queries use findPrinter, which adds nothing. The reference holds until dropWhenEmpty
// removes the record.
PrinterPPD& printerFor(PMPrintSession session) {
  if (PrinterPPD* found = findPrinter(session)) return *found;
  printers.push_back(PrinterPPD{session});
  return printers.back();
}

// The record of the current print session, when it has one.
PrinterPPD* currentPrinter() { return findPrinter(GetCurrentPrintSession()); }

// Forgets the record of the session once it holds nothing.
void dropWhenEmpty(PMPrintSession session) {
  // Both halves must be gone. Closing the PPD while installed options are loaded keeps the record,
  // and so does unloading the options while the PPD is open. After this call a pointer to the
  // session's record may be dangling.
  printers.remove_if([session](const PrinterPPD& record) {
    return record.session == session && !record.ppd && !record.installableOptionsDict;
  });
}

// Does nothing when the session has no open PPD, so it can be called twice. The pointer is cleared
// before dropWhenEmpty, which would otherwise take the record for one still in use.
void closePPD(PMPrintSession session) {
  PrinterPPD* record = findPrinter(session);
  if (!record || !record->ppd) return;
  ppdClose(record->ppd);
  record->ppd = nullptr;
  dropWhenEmpty(session);
}

// Clears the feature table together with the dictionary, so that the feature queries do not see
// one without the other. An open PPD of the same session is left alone.
void unloadOptions(PMPrintSession session) {
  PrinterPPD* record = findPrinter(session);
  if (!record || !record->installableOptionsDict) return;
  CFRelease(record->installableOptionsDict);
  record->installableOptionsDict = nullptr;
  record->featureMap = nullptr;
  dropWhenEmpty(session);
}

// The lowest SInt32, -2147483648. It is the ticket value of the "PrinterDefault" output bin and
// lies far from the small positive numbers of the other bins.
constexpr SInt32 kPrinterDefaultValue = static_cast<SInt32>(0x80000000);

#define kPimCupsPlugInName CFSTR("PimCups.plugin")
#define kInvokeLocalizedPPDName CFSTR("InvokeLocalizedPPD")
#define kInstallableOptionsGroup "InstallableOptions"

// Gestalt 'sysv' of the first system that has the localisation plug-in.
constexpr SInt32 kLastVersionWithoutPimCups = 0x104F;

// The function is reached through a cast from an untyped pointer, so the compiler cannot check
// this signature against the plug-in; a change on one side needs the same change on the other.
typedef OSStatus (*InvokeLocalizedPPDProc)(ppd_file_t* ppd);

// ---- Choice maps --------------------------------------------------------

const _PPDChoiceMap kJCLBannerChoices[] = {{CFSTR("True"), 1}, {CFSTR("False"), 0}, {nullptr, 0}};

// 0 is a real value in this map. The end of a map is told by its NULL choice, so a loop must test
// the choice and not the value.
const _PPDChoiceMap kGraylineChoices[] = {
    {CFSTR("PrinterDefault"), 0}, {CFSTR("Automatic"), 1}, {CFSTR("PureBlack"), 2}, {CFSTR("Composite"), 3},
    {nullptr, 0}};

const _PPDChoiceMap kJogChoices[] = {{CFSTR("EndOfSet"), 1}, {CFSTR("None"), 0}, {nullptr, 0}};

// Shared by "JCLTrueGrayGraphics" and "JCLTrueGrayImages".
const _PPDChoiceMap kTrueGrayChoices[] = {{CFSTR("False"), 1}, {CFSTR("True"), 2}, {nullptr, 0}};

// A signed scale around Normal at 0: lighter choices run down to -5 and darker ones up to 5.
// Whatever carries these values has to keep the sign, as the menu reference constants do.
const _PPDChoiceMap kImageQualityChoices[] = {
    {CFSTR("Lighten5"), -5}, {CFSTR("Lighten4"), -4}, {CFSTR("Lighten3"), -3}, {CFSTR("Lighten2"), -2},
    {CFSTR("Lighten1"), -1}, {CFSTR("Normal"), 0},    {CFSTR("Darken1"), 1},   {CFSTR("Darken2"), 2},
    {CFSTR("Darken3"), 3},   {CFSTR("Darken4"), 4},   {CFSTR("Darken5"), 5},   {nullptr, 0}};

// Each keyword and each value stands once, so both lookups are exact inverses for this map. The
// rows are not in value order, and a search has to go by value, not by position.
const _PPDChoiceMap kMediaColorChoices[] = {
    {CFSTR("PrinterDefaultColor"), 23}, {CFSTR("Buff"), 7},      {CFSTR("Blue"), 2},         {CFSTR("Clear"), 6},
    {CFSTR("Gray"), 12},                {CFSTR("Green"), 4},     {CFSTR("Ivory"), 11},       {CFSTR("Orange"), 13},
    {CFSTR("Other"), 14},               {CFSTR("Pink"), 5},      {CFSTR("Red"), 9},          {CFSTR("White"), 1},
    {CFSTR("Yellow"), 3},               {CFSTR("Goldenrod"), 8}, {CFSTR("Unspecified"), 22}, {CFSTR("Custom1"), 15},
    {CFSTR("Custom2"), 16},             {CFSTR("Custom3"), 17},  {CFSTR("Custom4"), 18},     {CFSTR("Custom5"), 19},
    {CFSTR("Custom6"), 20},             {CFSTR("Custom7"), 21},  {nullptr, 0}};

// Shared by "MediaType" and "VKSlipSheetType". "CardStock" stands twice (12,
// then 43) and 43 twice ("CardStock", then "CardStockF"): the first match
// wins in both directions, which stored tickets rely on.
const _PPDChoiceMap kMediaTypeChoices[] = {{CFSTR("SystemDefault"), 23},
                                           {CFSTR("Transparency"), 2},
                                           {CFSTR("Labels"), 9},
                                           {CFSTR("Punched"), 11},
                                           {CFSTR("Recycled"), 10},
                                           {CFSTR("PrePrinted"), 3},
                                           {CFSTR("Bond"), 13},
                                           {CFSTR("Letterhead"), 14},
                                           {CFSTR("TabStock"), 24},
                                           {CFSTR("Envelopes"), 8},
                                           {CFSTR("Other"), 22},
                                           {CFSTR("Custom1"), 15},
                                           {CFSTR("Custom2"), 16},
                                           {CFSTR("Custom3"), 17},
                                           {CFSTR("Custom4"), 18},
                                           {CFSTR("Custom5"), 19},
                                           {CFSTR("Custom6"), 20},
                                           {CFSTR("Custom7"), 21},
                                           {CFSTR("Standard"), 1},
                                           {CFSTR("CardStock"), 12},
                                           {CFSTR("Archive"), 45},
                                           {CFSTR("CardStock2"), 26},
                                           {CFSTR("CardStock"), 43},
                                           {CFSTR("CardStockF"), 43},
                                           {CFSTR("HeavyweightLabels"), 25},
                                           {CFSTR("ExtraHeavyweight"), 27},
                                           {CFSTR("ExtraHeavyweight2"), 28},
                                           {CFSTR("LightGlossy"), 29},
                                           {CFSTR("LightGlossy2"), 30},
                                           {CFSTR("LightGlossyF"), 44},
                                           {CFSTR("HeavyGlossy"), 31},
                                           {CFSTR("HeavyGlossy2"), 32},
                                           {CFSTR("HeavyTabStock"), 33},
                                           {CFSTR("Unspecified"), 34},
                                           {CFSTR("ExtraHeavyPlus"), 35},
                                           {CFSTR("ExtraHeavyPlus2"), 36},
                                           {CFSTR("ExtraHeavyGlossy"), 37},
                                           {CFSTR("ExtraHeavyGlossy2"), 38},
                                           {CFSTR("ExtraHeavyLabels"), 39},
                                           {CFSTR("Rough"), 40},
                                           {CFSTR("Standard2"), 41},
                                           {CFSTR("Light"), 42},
                                           {CFSTR("Postcard"), 46},
                                           {CFSTR("GlossCoating"), 47},
                                           {CFSTR("GlossCoatingReloaded"), 48},
                                           {CFSTR("HeavyWeightGlossCoating"), 49},
                                           {CFSTR("HeavyWeightGlossCoatingReloaded"), 51},
                                           {CFSTR("ExtraHeavyWeightGlossReloaded"), 50},
                                           {nullptr, 0}};

// None is 1 here, not 0. As 0 stands in no row before the end, PPDChoiceForTicketValue answers
// NULL for it; the 0 of the closing row is not reached.
const _PPDChoiceMap kDuplexChoices[] = {
    {CFSTR("None"), 1}, {CFSTR("DuplexNoTumble"), 2}, {CFSTR("DuplexTumble"), 3}, {nullptr, 0}};

const _PPDChoiceMap kPrintQualityChoices[] = {{CFSTR("TonerSaver"), 1},  {CFSTR("Standard"), 2},
                                              {CFSTR("Enhanced"), 3},    {CFSTR("HighSpeed"), 4},
                                              {CFSTR("HighQuality"), 5}, {CFSTR("HighResolution"), 6},
                                              {nullptr, 0}};

const _PPDChoiceMap kRGBColorSpaceChoices[] = {
    {CFSTR("OrvelRGB"), 1}, {CFSTR("sRGB"), 2}, {CFSTR("AppleRGB"), 3}, {CFSTR("AdobeRGB"), 4}, {nullptr, 0}};

const _PPDChoiceMap kCMYKColorSpaceChoices[] = {{CFSTR("SNAP"), 1},       {CFSTR("SWOP"), 2},
                                                {CFSTR("EuroScale"), 3},  {CFSTR("Commercial"), 4},
                                                {CFSTR("JapanColor"), 5}, {nullptr, 0}};

// Values have a meaning only together with their main keyword: "Standard" is 6 here, 2 for
// "JCLPrintQuality" and 1 for "MediaType".
const _PPDChoiceMap kColorCorrectionChoices[] = {{CFSTR("Auto"), 1},       {CFSTR("sRGB"), 2},
                                                 {CFSTR("BlackWhite"), 3}, {CFSTR("PressMatch"), 4},
                                                 {CFSTR("None"), 5},       {CFSTR("Standard"), 6},
                                                 {nullptr, 0}};

// The paper-size codes of the stock record. "3x5" stands twice, both 80.
const _PPDChoiceMap kPageSizeChoices[] = {{CFSTR("Letter"), 204},
                                          {CFSTR("Legal"), 2},
                                          {CFSTR("Tabloid"), 3},
                                          {CFSTR("A4"), 4},
                                          {CFSTR("A3"), 5},
                                          {CFSTR("FanFoldGermanLegal"), 16},
                                          {CFSTR("8.5x13"), 12},
                                          {CFSTR("3x5"), 80},
                                          {CFSTR("Officio"), 78},
                                          {CFSTR("Statement"), 17},
                                          {CFSTR("A5"), 18},
                                          {CFSTR("A6"), 40},
                                          {CFSTR("Executive"), 21},
                                          {CFSTR("B5"), 6},
                                          {CFSTR("A4Cover"), 7},
                                          {CFSTR("A4Tab"), 203},
                                          {CFSTR("9x11"), 8},
                                          {CFSTR("9x11L"), 82},
                                          {CFSTR("B4"), 14},
                                          {CFSTR("5x7"), 41},
                                          {CFSTR("B6"), 42},
                                          {CFSTR("8x10"), 10},
                                          {CFSTR("GovernmentLetter"), 83},
                                          {CFSTR("4x6Pcard"), 43},
                                          {CFSTR("114x152Pcard"), 81},
                                          {CFSTR("EnvMonarch"), 44},
                                          {CFSTR("Env9"), 77},
                                          {CFSTR("Env10"), 45},
                                          {CFSTR("EnvDL"), 46},
                                          {CFSTR("EnvC5"), 20},
                                          {CFSTR("JISB5"), 55},
                                          {CFSTR("JISB4"), 56},
                                          {CFSTR("JISB6"), 57},
                                          {CFSTR("SpanishFolio"), 22},
                                          {CFSTR("EnvC4"), 58},
                                          {CFSTR("4x6"), 59},
                                          {CFSTR("100x148Postcard"), 60},
                                          {CFSTR("148x200Postcard"), 61},
                                          {CFSTR("TabloidExtra"), 11},
                                          {CFSTR("12x19"), 71},
                                          {CFSTR("13x19"), 66},
                                          {CFSTR("SRA3"), 15},
                                          {CFSTR("220x330"), 24},
                                          {CFSTR("815"), 23},
                                          {CFSTR("16K"), 29},
                                          {CFSTR("8K1"), 67},
                                          {CFSTR("16K1"), 68},
                                          {CFSTR("EnvB5"), 73},
                                          {CFSTR("Env6x9"), 25},
                                          {CFSTR("Env9x12"), 26},
                                          {CFSTR("EnvC6"), 74},
                                          {CFSTR("VK11x15"), 63},
                                          {CFSTR("EnvChou3"), 69},
                                          {CFSTR("5p5x7"), 76},
                                          {CFSTR("VK6x9"), 62},
                                          {CFSTR("3x5"), 80},
                                          {CFSTR("Custom"), 75},
                                          {nullptr, 0}};

// "Auto" (1) and "PrinterDefault" (kPrinterDefaultValue) are separate choices with separate
// values; neither stands in for the other.
const _PPDChoiceMap kOutputBinChoices[] = {{CFSTR("Auto"), 1},
                                           {CFSTR("Side"), 3},
                                           {CFSTR("Top"), 2},
                                           {CFSTR("TopTray"), 18},
                                           {CFSTR("Stacker"), 4},
                                           {CFSTR("TopTrayHCS"), 16},
                                           {CFSTR("StackerTrayHCS"), 17},
                                           {CFSTR("Upper"), 5},
                                           {CFSTR("Lower"), 6},
                                           {CFSTR("Booklet"), 7},
                                           {CFSTR("Middle"), 11},
                                           {CFSTR("Middle2"), 15},
                                           {CFSTR("PrinterDefault"), kPrinterDefaultValue},
                                           {CFSTR("Center"), 28},
                                           {CFSTR("Bottom"), 29},
                                           {CFSTR("EnvFolder"), 13},
                                           {CFSTR("WBL"), 14},
                                           {CFSTR("CentreTray1"), 24},
                                           {CFSTR("CentreTray2"), 25},
                                           {CFSTR("RightTopTray"), 26},
                                           {CFSTR("RightMiddleTray"), 27},
                                           {CFSTR("Finisher"), 23},
                                           {nullptr, 0}};

// The numbers have gaps (1, 19, 20, 36, 43, 53), so a value cannot be used as a row index or a
// menu position.
const _PPDChoiceMap kFoldChoices[] = {{CFSTR("None"), 1},   {CFSTR("C"), 19},      {CFSTR("Z"), 20},
                                      {CFSTR("ZFoldHalfSheet"), 36}, {CFSTR("BiFold"), 43}, {CFSTR("BiFoldStaple"), 53},
                                      {nullptr, 0}};

// The value is not the number of holes: "2HolePunch" is 3 and "4HolePunch" is 5, because "None"
// and the plain "HolePunch" take 1 and 2.
const _PPDChoiceMap kPunchChoices[] = {{CFSTR("None"), 1},       {CFSTR("HolePunch"), 2},  {CFSTR("2HolePunch"), 3},
                                       {CFSTR("3HolePunch"), 4}, {CFSTR("4HolePunch"), 5}, {nullptr, 0}};

const _PPDChoiceMap kStapleLocationChoices[] = {{CFSTR("None"), 1},
                                                {CFSTR("SinglePortrait"), 5},
                                                {CFSTR("DualLandscape"), 10},
                                                {CFSTR("MultipleStaples"), 54},
                                                {nullptr, 0}};

// Both values are nonzero, with "None" the larger one, so the ticket value cannot be tested as a
// plain on/off flag.
const _PPDChoiceMap kEconomodeChoices[] = {{CFSTR("None"), 2}, {CFSTR("Draft"), 1}, {nullptr, 0}};

const _PPDChoiceMap kOutputOptionChoices[] = {{CFSTR("True"), 1}, {CFSTR("False"), 0}, {nullptr, 0}};

// The values do not follow the resolution: 300x300dpi is 1, while 200x100dpi is 6. Comparing two
// of them says nothing about which one is finer.
const _PPDChoiceMap kResolutionChoices[] = {{CFSTR("200x100dpi"), 6},   {CFSTR("200x200dpi"), 5},
                                            {CFSTR("300x300dpi"), 1},   {CFSTR("600x600dpi"), 2},
                                            {CFSTR("1200x600dpi"), 3},  {CFSTR("1200x1200dpi"), 4},
                                            {CFSTR("1800x1800dpi"), 7}, {nullptr, 0}};

const _PPDChoiceMap kColorModeChoices[] = {{CFSTR("Grayscale"), 1}, {CFSTR("Color"), 2}, {nullptr, 0}};

// Shared by "InputSlot", "VKFrontCoverSheet", "VKBackCoverSheet" and
// "VKSlipSheetSource".
const _PPDChoiceMap kInputSlotChoices[] = {{CFSTR("Auto"), 0},  {CFSTR("Tray1"), 1}, {CFSTR("Tray2"), 2},
                                           {CFSTR("Tray3"), 3}, {CFSTR("Tray4"), 4}, {CFSTR("Tray5"), 5},
                                           {CFSTR("Tray6"), 6}, {CFSTR("Bypass"), 100}, {nullptr, 0}};

const _PPDChoiceMap kFeedEdgeChoices[] = {{CFSTR("LongEdge"), 1}, {CFSTR("ShortEdge"), 2}, {nullptr, 0}};

const _PPDChoiceMap kSlipSheetPrintChoices[] = {
    {CFSTR("None"), 1}, {CFSTR("Blank"), 2}, {CFSTR("Printed"), 3}, {nullptr, 0}};

// ---- Text conversion ----------------------------------------------------

// A C string of the CFString in the given encoding; false when it cannot be
// converted.
bool copyCString(CFStringRef string, CFStringEncoding encoding, std::string& out) {
  if (!string) return false;
  // Room for the longest possible result plus the terminator. When no maximum can be given, the
  // size is kCFNotFound (-1), and adding 1 makes it 0, which the next line rejects.
  CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), encoding) + 1;
  if (size <= 0) return false;
  std::string buffer(static_cast<size_t>(size), '\0');
  if (!CFStringGetCString(string, buffer.data(), size, encoding)) return false;
  // Cuts the buffer from its worst-case size to the text that was written; the unused zero bytes
  // would otherwise count as part of the string.
  buffer.resize(std::strlen(buffer.c_str()));
  // The output is assigned only here, so a failed conversion leaves the caller's string as it was.
  out = std::move(buffer);
  return true;
}

// The encoding of the texts in a PPD that libcups has read. libcups turns
// every text into UTF-8 as it reads (it then names "UTF-8" as the PPD's
// language encoding); a PPD that declares no encoding is read as ISO Latin 1
// and converted all the same, with no encoding named. Decoding those texts
// as Mac Roman would garble every accented letter, so they are read as UTF-8.
CFStringEncoding textEncoding(ppd_file_t* file) {
  // Only an open PPD without a named encoding is handled here. A NULL file falls through to
  // PPDGetEncoding and gets Mac Roman.
  if (file && !file->lang_encoding) return kCFStringEncodingUTF8;
  return PPDGetEncoding(file);
}

// The caller releases the string. NULL comes back for a NULL text and also when the bytes are not
// valid in the PPD's encoding, so callers have to check it.
CFStringRef createPPDString(ppd_file_t* file, const char* text) {
  return text ? CFStringCreateWithCString(nullptr, text, textEncoding(file)) : nullptr;
}

// The keyword is converted to the encoding the PPD's own texts are read in, so that the bytes
// libcups compares match. The option belongs to the file and must not be used after the file is
// closed.
ppd_option_t* findOption(ppd_file_t* file, CFStringRef mainKeyword) {
  std::string keyword;
  if (!file || !copyCString(mainKeyword, textEncoding(file), keyword)) return nullptr;
  return ppdFindOption(file, keyword.c_str());
}

// A choice keyword is unique only within its option ("None" occurs under several), so the option
// is found first. NULL means that the option or the choice is missing, or that a keyword did not
// convert.
ppd_choice_t* findChoice(ppd_file_t* file, CFStringRef mainKeyword, CFStringRef choice) {
  ppd_option_t* option = findOption(file, mainKeyword);
  std::string keyword;
  if (!option || !copyCString(choice, textEncoding(file), keyword)) return nullptr;
  return ppdFindChoice(option, keyword.c_str());
}

// ---- Map lookups --------------------------------------------------------

const _PPDChoiceMap* choiceMapForKeyword(CFStringRef mainKeyword) {
  // NULL means that the keyword has no row in MainKeywordMap. The comparison is exact, including
  // upper and lower case.
  if (!mainKeyword) return nullptr;
  for (const _PPDMainKeywordMap* row = MainKeywordMap; row->mainKeyword; ++row)
    if (CFEqual(row->mainKeyword, mainKeyword)) return row->choices;
  return nullptr;
}

// The first pair of the map with that choice keyword.
const _PPDChoiceMap* pairForChoice(const _PPDChoiceMap* map, CFStringRef choice) {
  // For "MediaType" the choice "CardStock" gives 12: the search stops at its first row and does
  // not reach the one with 43. Reordering rows with equal keywords would therefore change ticket
  // values.
  if (!map || !choice) return nullptr;
  for (const _PPDChoiceMap* pair = map; pair->choice; ++pair)
    if (CFEqual(pair->choice, choice)) return pair;
  return nullptr;
}

// ---- Installed features -------------------------------------------------

// The loaded installed options of the current session, or NULL.
const PrinterPPD* loadedOptions() {
  // Needs the feature table as well as the dictionary. Options loaded with a NULL table count as
  // not loaded for the feature queries, although getInstallableOptionValue can still read them.
  const PrinterPPD* record = currentPrinter();
  return record && record->installableOptionsDict && record->featureMap ? record : nullptr;
}

// The string is borrowed from the dictionary and lives until the options are unloaded or the entry
// is replaced. No record, no loaded options and an unknown option all give NULL.
CFStringRef storedChoice(CFStringRef optionKeyword) {
  const PrinterPPD* record = currentPrinter();
  if (!record || !record->installableOptionsDict || !optionKeyword) return nullptr;
  CFTypeRef value = CFDictionaryGetValue(record->installableOptionsDict, optionKeyword);
  return value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

// A row holds when it needs no option, or the option's stored choice is the
// one the row requires.
bool rowHolds(const _InstalledFeatureMap& row) {
  // Such a row holds without a look into the dictionary, so it applies to each printer whose
  // options are loaded.
  if (!row.optionKeyword) return true;
  CFStringRef choice = storedChoice(row.optionKeyword);
  // An option the PPD did not list has no stored choice and fails the row. The "WBL" row, for
  // example, holds only while "Option2" is stored as "True".
  return choice && row.requiredChoice && CFEqual(choice, row.requiredChoice);
}

// ---- The localisation plug-in -------------------------------------------

// Calls "InvokeLocalizedPPD" of "PimCups.plugin" in this plug-in's Resources
// folder once with the open PPD, when both are there. Its status is not
// used: it only changes the PPD's texts in place.
void invokeLocalizedPPD(ppd_file_t* file) {
  // Finds the bundle only if it is already known to this process. It is borrowed, unlike the URL
  // and the plug-in bundle below, which are created here and released.
  CFBundleRef pdeBundle = CFBundleGetBundleWithIdentifier(CFSTR(kOrvelPDEBundleIdentifier));
  if (!pdeBundle) return;
  CFURLRef resources = CFBundleCopyResourcesDirectoryURL(pdeBundle);
  if (!resources) return;
  CFURLRef pluginURL = CFURLCreateCopyAppendingPathComponent(nullptr, resources, kPimCupsPlugInName, true);
  CFRelease(resources);
  if (!pluginURL) return;
  CFBundleRef plugin = CFBundleCreate(nullptr, pluginURL);
  CFRelease(pluginURL);
  if (!plugin) return;
  // Looking up the function loads the plug-in's code if needed. NULL means that the code or the
  // function is not there, and the PPD then keeps the texts it was read with.
  auto invoke =
      reinterpret_cast<InvokeLocalizedPPDProc>(CFBundleGetFunctionPointerForName(plugin, kInvokeLocalizedPPDName));
  if (invoke) (void)invoke(file);
  // Releasing the bundle may unload its code, so the function pointer must not be kept beyond this
  // point.
  CFRelease(plugin);
}

}  // namespace

// ---- Tables ---------------------------------------------------------------

const _InstalledFeatureMap InstalledFeatures[] = {
    {CFSTR("SlipSheets"), CFSTR("Option1"), CFSTR("StdFinisher"), nullptr, 0},
    {CFSTR("Offset"), CFSTR("Option1"), CFSTR("StdFinisher"), nullptr, 0},
    {CFSTR("SimpleCatchTrayKey"), CFSTR("Option1"), CFSTR("StdFinisher"), CFSTR("Top Tray"), 3},
    {CFSTR("StackerTray1Key"), CFSTR("Option1"), CFSTR("StdFinisher"), CFSTR("Main Tray"), 4},
    {CFSTR("1StapleTL"), CFSTR("Option1"), CFSTR("StdFinisher"), nullptr, 0},
    {CFSTR("1StapleTR"), CFSTR("Option1"), CFSTR("StdFinisher"), nullptr, 0},
    {CFSTR("1StapleBL"), CFSTR("Option1"), CFSTR("StdFinisher"), nullptr, 0},
    {CFSTR("2StaplesL"), CFSTR("Option1"), CFSTR("StdFinisher"), nullptr, 0},
    {CFSTR("2StaplesT"), CFSTR("Option1"), CFSTR("StdFinisher"), nullptr, 0},
    {CFSTR("2StaplesR"), CFSTR("Option1"), CFSTR("StdFinisher"), nullptr, 0},
    {CFSTR("2StaplesB"), CFSTR("Option1"), CFSTR("StdFinisher"), nullptr, 0},
    {CFSTR("BindLeft"), CFSTR("Option1"), CFSTR("StdFinisher"), nullptr, 0},
    {CFSTR("BindRight"), CFSTR("Option1"), CFSTR("StdFinisher"), nullptr, 0},
    {CFSTR("SlipSheets"), CFSTR("Option1"), CFSTR("KNQ"), nullptr, 0},
    {CFSTR("Offset"), CFSTR("Option1"), CFSTR("KNQ"), nullptr, 0},
    {CFSTR("Custom"), CFSTR("Option1"), CFSTR("KNQ"), nullptr, 0},
    {CFSTR("SimpleCatchTrayKey"), CFSTR("Option1"), CFSTR("KNQ"), CFSTR("Top Tray"), 3},
    {CFSTR("StackerTray1Key"), CFSTR("Option1"), CFSTR("KNQ"), CFSTR("Main Tray"), 4},
    {CFSTR("1StapleTL"), CFSTR("Option1"), CFSTR("KNQ"), nullptr, 0},
    {CFSTR("1StapleTR"), CFSTR("Option1"), CFSTR("KNQ"), nullptr, 0},
    {CFSTR("1StapleBL"), CFSTR("Option1"), CFSTR("KNQ"), nullptr, 0},
    {CFSTR("2StaplesL"), CFSTR("Option1"), CFSTR("KNQ"), nullptr, 0},
    {CFSTR("2StaplesT"), CFSTR("Option1"), CFSTR("KNQ"), nullptr, 0},
    {CFSTR("2StaplesR"), CFSTR("Option1"), CFSTR("KNQ"), nullptr, 0},
    {CFSTR("2StaplesB"), CFSTR("Option1"), CFSTR("KNQ"), nullptr, 0},
    {CFSTR("BindLeft"), CFSTR("Option1"), CFSTR("KNQ"), nullptr, 0},
    {CFSTR("BindRight"), CFSTR("Option1"), CFSTR("KNQ"), nullptr, 0},
    {CFSTR("WBL"), CFSTR("Option2"), CFSTR("True"), nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, 0}};

// Joins each main keyword to its choice map for lookups in both directions. A keyword without a
// row has no values at all: PPDChoiceForTicketValue answers NULL for it, and a menu filled for it
// stays empty because each of its choices is skipped. The closing row must stay last, since the
// search has no other end.
const _PPDMainKeywordMap MainKeywordMap[] = {{CFSTR("JCLBanner"), kJCLBannerChoices},
                                             {CFSTR("VKVGrayline"), kGraylineChoices},
                                             {CFSTR("Jog"), kJogChoices},
                                             {CFSTR("JCLTrueGrayGraphics"), kTrueGrayChoices},
                                             {CFSTR("JCLTrueGrayImages"), kTrueGrayChoices},
                                             {CFSTR("VKImageQuality"), kImageQualityChoices},
                                             {CFSTR("MediaColor"), kMediaColorChoices},
                                             {CFSTR("MediaType"), kMediaTypeChoices},
                                             {CFSTR("Duplex"), kDuplexChoices},
                                             {CFSTR("JCLPrintQuality"), kPrintQualityChoices},
                                             {CFSTR("JCLRGBColorSpace"), kRGBColorSpaceChoices},
                                             {CFSTR("JCLCMYKColorSpace"), kCMYKColorSpaceChoices},
                                             {CFSTR("JCLColorCorrection"), kColorCorrectionChoices},
                                             {CFSTR("PageSize"), kPageSizeChoices},
                                             {CFSTR("OutputBin"), kOutputBinChoices},
                                             {CFSTR("VKFold"), kFoldChoices},
                                             {CFSTR("VKPunch"), kPunchChoices},
                                             {CFSTR("StapleLocation"), kStapleLocationChoices},
                                             {CFSTR("VKEconomode"), kEconomodeChoices},
                                             {CFSTR("VKOutputOption"), kOutputOptionChoices},
                                             {CFSTR("Resolution"), kResolutionChoices},
                                             {CFSTR("VKColorMode"), kColorModeChoices},
                                             {CFSTR("InputSlot"), kInputSlotChoices},
                                             {CFSTR("VKFeedEdge"), kFeedEdgeChoices},
                                             {CFSTR("VKFrontCoverSheet"), kInputSlotChoices},
                                             {CFSTR("VKBackCoverSheet"), kInputSlotChoices},
                                             {CFSTR("VKSlipSheetPrint"), kSlipSheetPrintChoices},
                                             {CFSTR("VKSlipSheetSource"), kInputSlotChoices},
                                             {CFSTR("VKSlipSheetType"), kMediaTypeChoices},
                                             {nullptr, nullptr}};

// ---- The current PPD ------------------------------------------------------

ppd_file_t* PPDGetCurrent() {
  // Opens the PPD of the current session's printer on first use and answers the same pointer until
  // it is closed. The record keeps ownership, so callers must not close the file themselves but go
  // through PPDCloseCurrent or PPDReleasePrintSession. Each failure on the way answers NULL and
  // stores nothing, so the next call tries again.
  PMPrintSession session = GetCurrentPrintSession();
  if (!session) return nullptr;
  // An open PPD is answered without asking for the printer again. After the session's printer
  // changes, the old PPD has to be closed first, or this line keeps answering it.
  if (PrinterPPD* record = findPrinter(session); record && record->ppd) return record->ppd;

  PMPrinter printer = nullptr;
  if (PMSessionGetCurrentPrinter(session, &printer) != kPMNoError || !printer) return nullptr;
  // The printer keeps its URL; it is borrowed here.
  CFURLRef url = nullptr;
  if (PMPrinterGetDescriptionURL(printer, kPMPPDDescriptionType, &url) != kPMNoError || !url) return nullptr;
  // A path that does not fit is no PPD at all, never a shortened path.
  char path[1024];
  if (!CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path)) return nullptr;

  ppd_file_t* opened = ppdOpenFile(path);
  if (!opened) return nullptr;
  // The record is made only after the file has opened, so a failed attempt leaves no empty record
  // behind.
  printerFor(session).ppd = opened;

  SInt32 version = 0;
  // The version is coded in hexadecimal digits: 10.5.0 reads 0x1050, and 0x104F is the highest
  // value a 10.4 system could have. The plug-in runs once per opening, since later calls return at
  // the cached PPD above.
  if (Gestalt(gestaltSystemVersion, &version) == noErr && version > kLastVersionWithoutPimCups)
    invokeLocalizedPPD(opened);
  return opened;
}

// Closes only the PPD; installed options of the session stay loaded. Options, choices and texts
// taken from the file are invalid afterwards, and the next PPDGetCurrent opens and localizes it
// anew.
void PPDCloseCurrent() { closePPD(GetCurrentPrintSession()); }

// Takes the session as an argument, so it also works for one that is not current. NULL is ignored,
// which leaves the record of no session alone; UnloadInstallableOptions, called with no current
// session, releases the options held there.
void PPDReleasePrintSession(PMPrintSession session) {
  if (!session) return;
  closePPD(session);
  // Looks the record up again instead of reusing a pointer, because closePPD may already have
  // removed it.
  unloadOptions(session);
}

// ---- Choices and ticket values --------------------------------------------

void PPDSetCurrentChoice(PMTicketRef ticket, CFStringRef mainKeyword, CFStringRef choice) {
  if (!ticket || !mainKeyword || !choice) return;
  CFMutableDictionaryRef dict = nullptr;
  // The dictionary belongs to the ticket and is not released here; changing it changes the ticket
  // itself.
  if (PMTicketGetPPDDict(ticket, kPMTopLevel, kPMTopLevel, &dict) != kPMNoError || !dict) return;
  // Replaces an earlier choice for the keyword. The choice is not compared with the PPD or the
  // maps, so the caller has to pass a keyword the printer knows.
  CFDictionarySetValue(dict, mainKeyword, choice);
}

// The way back from a ticket value to the choice keyword. The result is a constant of the table
// and must not be released. For "MediaType", 43 gives "CardStock" and not "CardStockF", and
// looking up "CardStock" again gives 12, so a value does not always survive the round trip.
CFStringRef PPDChoiceForTicketValue(CFStringRef mainKeyword, SInt32 value) {
  const _PPDChoiceMap* map = choiceMapForKeyword(mainKeyword);
  if (!map) return nullptr;
  for (const _PPDChoiceMap* pair = map; pair->choice; ++pair)
    if (pair->value == value) return pair->choice;
  return nullptr;
}

// Translates the encoding name a PPD declares. A NULL file, a missing name and an unlisted name
// all give Mac Roman. Code here that decodes PPD texts goes through textEncoding, which answers
// UTF-8 for an open PPD without a name before it gets this far.
CFStringEncoding PPDGetEncoding(ppd_file_t* file) {
  if (!file || !file->lang_encoding) return kCFStringEncodingMacRoman;
  const char* name = file->lang_encoding;
  if (!std::strcmp(name, "ISOLatin1")) return kCFStringEncodingISOLatin1;
  if (!std::strcmp(name, "ISOLatin2")) return kCFStringEncodingISOLatin2;
  if (!std::strcmp(name, "ISOLatin5")) return kCFStringEncodingISOLatin5;
  if (!std::strcmp(name, "JIS83-RKSJ")) return kCFStringEncodingShiftJIS;
  if (!std::strcmp(name, "UTF-8") || !std::strcmp(name, "UTF8")) return kCFStringEncodingUTF8;
  return kCFStringEncodingMacRoman;
}

// Gives the text shown to the user, which the localisation plug-in may have changed, and not the
// keyword. The caller releases it; NULL means that the option or choice was not found or its text
// did not convert.
CFStringRef PPDCopyChoiceText(ppd_file_t* file, CFStringRef mainKeyword, CFStringRef choice) {
  ppd_choice_t* found = findChoice(file, mainKeyword, choice);
  return found ? createPPDString(file, found->text) : nullptr;
}

CFStringRef PPDCopyDefaultChoice(ppd_file_t* file, CFStringRef mainKeyword) {
  // The default is the one the PPD names, not the choice marked at the moment, so trying out
  // choices in PPDPopulateMenuWithChoices does not change this answer.
  ppd_option_t* option = findOption(file, mainKeyword);
  // libcups leaves the default keyword empty when the PPD names none: that is
  // no default choice, not a choice called "".
  if (!option || !option->defchoice[0]) return nullptr;
  return createPPDString(file, option->defchoice);
}

// Refills the menu with the PPD's choices for one main keyword, in the PPD's order, and answers
// the number of items. An item appears only for a choice that the keyword's map knows, since its
// reference constant has to carry the ticket value. For "Duplex" with None, DuplexNoTumble and
// DuplexTumble the constants are 1, 2 and 3.
UInt16 PPDPopulateMenuWithChoices(MenuRef menu, ppd_file_t* file, CFStringRef mainKeyword, UInt32 commandID,
                                  Boolean onlyNonConflicting) {
  if (!menu || !file || !mainKeyword) return 0;
  // Each choice is tried against the defaults of the other options, so marks left by earlier calls
  // must not take part in the conflict test.
  if (onlyNonConflicting) ppdMarkDefaults(file);

  UInt16 count = CountMenuItems(menu);
  // The old items go before the option is looked up, so a menu for an option the PPD does not have
  // ends up empty instead of showing the choices of an earlier printer.
  if (count > 0) DeleteMenuItems(menu, 1, count);

  ppd_option_t* option = findOption(file, mainKeyword);
  if (!option) {
    std::fputs("Expected PPD option not found: ", stderr);
    CFShow(mainKeyword);
    return CountMenuItems(menu);
  }

  const _PPDChoiceMap* map = choiceMapForKeyword(mainKeyword);
  // Skipped choices leave no gap in the menu, so an item's position need not match the index of
  // its choice in the PPD. Callers should go by the reference constant.
  for (int i = 0; i < option->num_choices; ++i) {
    ppd_choice_t* choice = &option->choices[i];
    // ppdMarkOption marks the choice and answers the number of conflicts that result; above 0 the
    // choice is left out. The mark stays for the moment and gives way to the next choice tried.
    if (onlyNonConflicting && ppdMarkOption(file, option->keyword, choice->choice) > 0) continue;

    CFStringRef keyword = createPPDString(file, choice->choice);
    const _PPDChoiceMap* pair = pairForChoice(map, keyword);
    // A keyword that did not convert is NULL and finds no pair, so it takes this path too; hence
    // the check before the release below.
    if (!pair) {
      std::fputs("Skipped unrecognized choice in PPD: ", stderr);
      CFShow(keyword);
      if (keyword) CFRelease(keyword);
      continue;
    }
    // A translation that does not convert shows the choice keyword itself.
    CFStringRef text = createPPDString(file, choice->text);
    MenuItemIndex item = 0;
    // Widened through a signed type, so that -5 for "Lighten5" is still -5 when the constant is
    // cut back to 32 bits. It is set only when the item was added, as the index is not valid
    // otherwise.
    if (AppendMenuItemTextWithCFString(menu, text ? text : keyword, 0, commandID, &item) == noErr)
      SetMenuItemRefCon(menu, item, static_cast<URefCon>(static_cast<intptr_t>(pair->value)));
    if (text) CFRelease(text);
    // Needs no check: a pair was found, so the keyword cannot be NULL here.
    CFRelease(keyword);
  }
  // Trying each choice marked it; what the PPD holds afterwards is its
  // defaults again, not the last choice tried.
  if (onlyNonConflicting) ppdMarkDefaults(file);
  return CountMenuItems(menu);
}

UInt16 PPDPopulatePopupWithChoices(ControlRef popup, ppd_file_t* file, CFStringRef mainKeyword,
                                   Boolean onlyNonConflicting) {
  if (!popup || !file || !mainKeyword) return 0;
  MenuRef menu = nullptr;
  // The menu still belongs to the popup and is filled in place; it is not released here.
  if (GetControlData(popup, kControlEntireControl, kControlPopupButtonMenuRefTag, sizeof menu, &menu, nullptr) !=
          noErr ||
      !menu)
    return 0;
  UInt16 count = PPDPopulateMenuWithChoices(menu, file, mainKeyword, 0, onlyNonConflicting);
  // A popup's value is the number of its chosen item, so the maximum has to follow the new item
  // count. The value itself is not set here; after a refill the caller has to select the wanted
  // item.
  SetControl32BitMaximum(popup, count);
  return count;
}

// Prefers the choice stored in the ticket, then the PPD's default, and turns it into a ticket
// value through the keyword's map. With "DuplexTumble" in the ticket "Duplex" gives 3; with
// nothing stored and a default of "None" it gives 1. When neither source names a choice, *value
// keeps what the caller put there; a choice without a row in the map gives -1.
void PPDGetTicketValueForChoiceOrDefault(ppd_file_t* file, PMTicketRef ticket, CFStringRef mainKeyword,
                                         SInt32* value) {
  if (!value) return;
  CFStringRef choice = nullptr;
  if (ticket && mainKeyword) {
    CFMutableDictionaryRef dict = nullptr;
    if (PMTicketGetPPDDict(ticket, kPMTopLevel, kPMTopLevel, &dict) == kPMNoError && dict) {
      CFTypeRef stored = CFDictionaryGetValue(dict, mainKeyword);
      // An entry that is not a string is treated as absent, so the PPD's default is used instead.
      if (stored && CFGetTypeID(stored) == CFStringGetTypeID())
        choice = CFStringCreateCopy(nullptr, static_cast<CFStringRef>(stored));
    }
  }
  // Both sources hand over a string owned by this call, the ticket's one being copied, so one
  // release at the end fits both.
  if (!choice) choice = PPDCopyDefaultChoice(file, mainKeyword);
  if (!choice) return;

  const _PPDChoiceMap* pair = pairForChoice(choiceMapForKeyword(mainKeyword), choice);
  *value = pair ? pair->value : -1;
  CFRelease(choice);
}

// ---- Installed options ----------------------------------------------------

Boolean LoadInstallableOptions(ppd_file_t* file, const _InstalledFeatureMap* map) {
  // Stores, for the current session, which choice is marked for each option in the PPD's group of
  // installable options, and the table the feature queries use. True only when at least one choice
  // was stored. The strings are copied out of the PPD, so the file may be closed afterwards; the
  // feature table is only pointed to.
  if (!file) return false;
  PrinterPPD& record = printerFor(GetCurrentPrintSession());
  // A second load is refused and changes nothing, even with another PPD or table. To reload after
  // a printer change, call UnloadInstallableOptions first.
  if (record.installableOptionsDict) return false;

  record.featureMap = map;
  // Without this the choices would carry no dependable marks. It also resets marks the caller has
  // set in the file, so those have to be set again after the load.
  ppdMarkDefaults(file);
  record.installableOptionsDict =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFMutableDictionaryRef installableOptionsDict = record.installableOptionsDict;

  ppd_group_t* group = nullptr;
  // The group is found by its name and not by its translated text, which the localisation plug-in
  // may have changed. Only the PPD's top-level groups are searched.
  for (int i = 0; i < file->num_groups; ++i)
    if (!std::strcmp(file->groups[i].name, kInstallableOptionsGroup)) {
      group = &file->groups[i];
      break;
    }
  // Without the group the loop does not run at all; the dictionary stays empty and the load ends
  // as false below.
  for (int i = 0; group && i < group->num_options; ++i) {
    ppd_option_t* option = &group->options[i];
    for (int c = 0; c < option->num_choices; ++c) {
      if (!option->choices[c].marked) continue;
      CFStringRef keyword = CFStringCreateWithCString(nullptr, option->keyword, kCFStringEncodingUTF8);
      CFStringRef choice = CFStringCreateWithCString(nullptr, option->choices[c].choice, kCFStringEncodingUTF8);
      // The dictionary retains what it stores, so both strings are released right after. If either
      // one did not convert, the option is left out and later reads as not stored.
      if (keyword && choice) CFDictionarySetValue(installableOptionsDict, keyword, choice);
      if (keyword) CFRelease(keyword);
      if (choice) CFRelease(choice);
      // The first marked choice settles the option; later choices are not looked at.
      break;
    }
  }
  if (CFDictionaryGetCount(installableOptionsDict) > 0) return true;
  // Nothing installed: nothing stays loaded either, so the dictionary is
  // not left behind and a later load (another printer's PPD) is not
  // refused. Every query answers as before any load.
  unloadOptions(GetCurrentPrintSession());
  // unloadOptions has released the dictionary and may have removed the record, so neither record
  // nor installableOptionsDict may be used from here on.
  return false;
}

// Works on the current session only and does nothing when no options are loaded. Strings obtained
// from getInstallableOptionValue are no longer valid afterwards unless the caller retained them.
void UnloadInstallableOptions() { unloadOptions(GetCurrentPrintSession()); }

// The string is lent, not copied: the caller retains it to keep it beyond the unloading. choice
// may be NULL for a plain test, and it is not written when the answer is false.
Boolean getInstallableOptionValue(CFStringRef optionKeyword, CFStringRef* choice) {
  CFStringRef stored = storedChoice(optionKeyword);
  if (!stored) return false;
  if (choice) *choice = stored;
  return true;
}

// One row that holds is enough, so several rows with the same key act as alternatives. "BindLeft"
// stands for "StdFinisher" and for "KNQ": with "Option1" stored as "KNQ" the first row fails and
// the second answers true. "Custom" has a row for "KNQ" only and is false with "StdFinisher".
Boolean getInstalledFeature(CFStringRef featureKey) {
  const PrinterPPD* loaded = loadedOptions();
  if (!featureKey || !loaded) return false;
  for (const _InstalledFeatureMap* row = loaded->featureMap; row->featureKey; ++row)
    if (CFEqual(row->featureKey, featureKey) && rowHolds(*row)) return true;
  return false;
}

// Finds the label of the first row that applies and looks it up in the given bundle; the caller
// releases the text. With "Option1" stored as "KNQ", "SimpleCatchTrayKey" passes over the
// "StdFinisher" row and takes "Top Tray" from the "KNQ" one.
CFStringRef CopyLocalizedStringForInstalledFeatureFromPlugin(CFStringRef featureKey, CFBundleRef bundle) {
  const PrinterPPD* loaded = loadedOptions();
  if (!featureKey || !bundle || !loaded) return nullptr;
  for (const _InstalledFeatureMap* row = loaded->featureMap; row->featureKey; ++row) {
    if (CFStringCompare(row->featureKey, featureKey, 0) != kCFCompareEqualTo) continue;
    // A row that needs no option applies at once, so without a label the search ends here. A row
    // that needs an option is passed over when it fails or has no label, and a later row may still
    // answer.
    if (!row->optionKeyword) {
      if (!row->labelKey) return nullptr;
    } else if (!rowHolds(*row) || !row->labelKey) {
      continue;
    }
    return CFBundleCopyLocalizedString(bundle, row->labelKey, CFSTR("STRING NOT FOUND"), CFSTR("Localizable"));
  }
  return nullptr;
}

// The first row that holds decides, as in getInstalledFeature. Rows without a ticket value of
// their own carry 0: "Offset" answers true with 0, while "StackerTray1Key" gives 4. Callers must
// go by the result and not by a nonzero value; on false *value is unchanged.
Boolean getInstallableOptionTicketValue(CFStringRef featureKey, SInt32* value) {
  const PrinterPPD* loaded = loadedOptions();
  if (!featureKey || !value || !loaded) return false;
  for (const _InstalledFeatureMap* row = loaded->featureMap; row->featureKey; ++row)
    if (CFEqual(row->featureKey, featureKey) && rowHolds(*row)) {
      *value = row->ticketValue;
      return true;
    }
  return false;
}
