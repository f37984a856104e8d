// The job-ticket import, reading and merging (see JoticImport.h).
//
// Process-wide state (owned here): gJOTICKeywordTexts, gJOTICCharacterSets,
// gJOTICNodeIndex.
#include "jotic/JoticImport.h"

#include <libxml/parser.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "jotic/JoticImportFeature.h"
#include "services/PaneServices.h"
#include "services/TicketAccess.h"
#include "platform/system.h"


namespace {

#define kImportClient CFSTR("ORVEL")

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct CtxtFree {
  void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

// A job ticket declares no entities: a declaration stops the parse, so no
// entity is ever expanded, loaded from a file or fetched.
struct ParseGuard {
  bool entityDeclared = false;
  std::string firstError;  // the first of libxml2's messages, with its line
};

void refuseEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  static_cast<ParseGuard*>(ctxt->_private)->entityDeclared = true;
  xmlStopParser(ctxt);
}

xmlParserInput* refuseExternalEntity(void* ctx, const xmlChar*, const xmlChar*) {
  xmlStopParser(static_cast<xmlParserCtxt*>(ctx));
  return nullptr;
}

std::string utf8Of(CFStringRef string);

// libxml2's own messages stay quiet: the first one is kept, so that the
// reason of a refusal is told once, in the import's own line.
void quiet(void* ctx, xmlErrorPtr error) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  auto* guard = ctxt ? static_cast<ParseGuard*>(ctxt->_private) : nullptr;
  if (!guard || !error || !guard->firstError.empty() || error->level < XML_ERR_ERROR) return;
  std::string reason = error->message ? error->message : "not well-formed XML";
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
  guard->firstError = reason + " (line " + std::to_string(error->line) + ")";
}

void say(const std::string& line) { std::fprintf(stderr, "JOTIC import: %s\n", line.c_str()); }

// While a document is read (gJOTICNodeIndex.active), each sibling list the
// search meets is indexed once: its elements by name, in document order.
struct NodeIndex {
  bool active = false;
  std::unordered_map<xmlNodePtr, std::unordered_map<std::string_view, std::vector<xmlNodePtr>>> lists;
};
NodeIndex gJOTICNodeIndex;

const std::vector<xmlNodePtr>* indexed(xmlNodePtr first, std::string_view name) {
  auto list = gJOTICNodeIndex.lists.find(first);
  if (list == gJOTICNodeIndex.lists.end()) {
    std::unordered_map<std::string_view, std::vector<xmlNodePtr>> byName;
    for (xmlNodePtr node = first; node; node = node->next)
      if (node->type == XML_ELEMENT_NODE && node->name)
        byName[reinterpret_cast<const char*>(node->name)].push_back(node);
    list = gJOTICNodeIndex.lists.emplace(first, std::move(byName)).first;
  }
  auto found = list->second.find(name);
  return found == list->second.end() ? nullptr : &found->second;
}

// Depth first through the sibling list: an element whose name is the path's
// segment at offset continues the search among its children with the next
// segment, and is the result when its segment is the last. The same as
// building each element's dotted path and comparing it whole, without the
// building.
xmlNodePtr searchSiblings(xmlNodePtr node, std::string_view wanted, size_t offset) {
  if (!node || offset >= wanted.size() || wanted[offset] != '.') return nullptr;
  size_t end = wanted.find('.', offset + 1);
  if (end == std::string_view::npos) end = wanted.size();
  const std::string_view segment = wanted.substr(offset + 1, end - offset - 1);
  if (gJOTICNodeIndex.active) {
    const std::vector<xmlNodePtr>* named = indexed(node, segment);
    if (!named) return nullptr;
    if (end == wanted.size()) return named->front();
    for (xmlNodePtr element : *named)
      if (xmlNodePtr found = searchSiblings(element->children, wanted, end)) return found;
    return nullptr;
  }
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE || !node->name) continue;
    const char* name = reinterpret_cast<const char*>(node->name);
    if (std::strncmp(name, segment.data(), segment.size()) != 0 || name[segment.size()] != '\0') continue;
    if (end == wanted.size()) return node;
    if (xmlNodePtr found = searchSiblings(node->children, wanted, end)) return found;
  }
  return nullptr;
}

// Indexes the document's sibling lists while it is read; the index goes with
// the reading, before the document can be freed.
struct IndexedReading {
  IndexedReading() { gJOTICNodeIndex.active = true; }
  ~IndexedReading() {
    gJOTICNodeIndex.active = false;
    gJOTICNodeIndex.lists.clear();
  }
};

CFStringRef createString(const char* utf8) {
  return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(utf8),
                                 static_cast<CFIndex>(std::strlen(utf8)), kCFStringEncodingUTF8, false);
}

// The keyword IDs of a keyword dictionary by their texts, the first keyword
// of a text in the dictionary's order winning; made once per dictionary of
// the loaded profile (gJOTICKeywordTexts, dropped when the profile changes).
struct KeywordTexts {
  UInt32 generation = 0;
  std::unordered_map<CFDictionaryRef, std::unordered_map<std::string, CFStringRef>> byDictionary;
};
KeywordTexts gJOTICKeywordTexts;

const std::unordered_map<std::string, CFStringRef>& keywordTexts(CFDictionaryRef keywords) {
  if (gJOTICKeywordTexts.generation != NimboProfileGeneration()) {
    gJOTICKeywordTexts.byDictionary.clear();
    gJOTICKeywordTexts.generation = NimboProfileGeneration();
  }
  auto found = gJOTICKeywordTexts.byDictionary.find(keywords);
  if (found != gJOTICKeywordTexts.byDictionary.end()) return found->second;
  std::unordered_map<std::string, CFStringRef>& texts = gJOTICKeywordTexts.byDictionary[keywords];
  const CFIndex count = CFDictionaryGetCount(keywords);
  std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(keywords, keys.data(), values.data());
  for (CFIndex i = 0; i < count; ++i) {
    if (!keys[i] || CFGetTypeID(keys[i]) != CFStringGetTypeID()) continue;
    if (!values[i] || CFGetTypeID(values[i]) != CFDictionaryGetTypeID()) continue;
    CFDictionaryRef properties =
        NimboDictionaryValue(static_cast<CFDictionaryRef>(values[i]), CFSTR("Properties"));
    CFStringRef jotic = NimboStringValue(properties, CFSTR("JOTICValue"));
    if (jotic) texts.emplace(utf8Of(jotic), static_cast<CFStringRef>(keys[i]));
  }
  return texts;
}

CFTypeRef keywordValue(const char* text, CFDictionaryRef keywords) {
  if (!keywords) return nullptr;
  const auto& texts = keywordTexts(keywords);
  auto found = texts.find(text);
  return found == texts.end() ? nullptr : CFRetain(found->second);
}

bool numberLimit(CFDictionaryRef syntax, CFStringRef key, SInt64* limit) {
  CFNumberRef number = NimboNumberValue(syntax, key);
  return number && CFNumberGetValue(number, kCFNumberSInt64Type, limit);
}

CFTypeRef numberValue(const char* text, CFDictionaryRef syntax) {
  SInt32 value = 0;
  if (!JOTICImportParseInteger(text, &value)) return nullptr;
  SInt64 limit = 0;
  if (numberLimit(syntax, CFSTR("Minimum"), &limit) && value < limit) return nullptr;
  if (numberLimit(syntax, CFSTR("Maximum"), &limit) && value > limit) return nullptr;
  return CFNumberCreate(kCFAllocatorDefault, kCFNumberCFIndexType, &value);
}

// The character set of a profile's "CharacterSet" text, made once per text
// of the loaded profile (gJOTICCharacterSets, freed when the profile
// changes).
struct CharacterSets {
  UInt32 generation = 0;
  std::unordered_map<CFStringRef, CFCharacterSetRef> byText;
  ~CharacterSets() { clear(); }
  void clear() {
    for (auto& [text, set] : byText)
      if (set) CFRelease(set);
    byText.clear();
  }
};
CharacterSets gJOTICCharacterSets;

CFCharacterSetRef characterSet(CFStringRef characters) {
  if (gJOTICCharacterSets.generation != NimboProfileGeneration()) {
    gJOTICCharacterSets.clear();
    gJOTICCharacterSets.generation = NimboProfileGeneration();
  }
  auto found = gJOTICCharacterSets.byText.find(characters);
  if (found != gJOTICCharacterSets.byText.end()) return found->second;
  CFCharacterSetRef set = CFCharacterSetCreateWithCharactersInString(kCFAllocatorDefault, characters);
  gJOTICCharacterSets.byText.emplace(characters, set);
  return set;
}

CFTypeRef nameValue(const char* text, CFDictionaryRef syntax) {
  CFStringRef name = createString(text);
  if (!name) return nullptr;
  const CFIndex length = CFStringGetLength(name);
  SInt64 limit = 0;
  bool valid = !numberLimit(syntax, CFSTR("Length"), &limit) || length <= limit;
  CFStringRef characters = NimboStringValue(syntax, CFSTR("CharacterSet"));
  if (valid && characters) {
    CFCharacterSetRef set = characterSet(characters);
    std::vector<UniChar> units(static_cast<size_t>(length));
    CFStringGetCharacters(name, CFRangeMake(0, length), units.data());
    for (UniChar unit : units) {
      if (!set || !CFCharacterSetIsCharacterMember(set, unit)) {
        valid = false;
        break;
      }
    }
  }
  if (valid) return name;
  CFRelease(name);
  return nullptr;
}

void storeNumber(CFMutableDictionaryRef target, CFStringRef key, SInt32 value) { WriteTicketValue(target, key, value); }

// Stores the feature's default under the key for its syntax.
void storeDefault(NimboFeature feature, CFMutableDictionaryRef target, CFStringRef keywordKey,
                  const _JOTICKeywordMap* map, CFStringRef numberKey, CFStringRef nameKey) {
  CFStringRef syntax = nullptr;
  CFTypeRef value = nullptr;
  if (!target || !NimboGetFeatureDefaultValue(feature, &syntax, &value)) return;
  if (CFEqual(syntax, CFSTR("Keyword"))) {
    SInt32 mapped = 0;
    if (keywordKey && CFGetTypeID(value) == CFStringGetTypeID() &&
        JOTICKeywordMapValue(map, static_cast<CFStringRef>(value), &mapped))
      storeNumber(target, keywordKey, mapped);
  } else if (CFEqual(syntax, CFSTR("Number"))) {
    SInt32 number = 0;
    if (numberKey && CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberCFIndexType, &number))
      storeNumber(target, numberKey, number);
  } else if (nameKey) {
    CFDictionarySetValue(target, nameKey, value);
  }
}

// ---- The merge's diagnostics ----------------------------------------------

bool isSecretKey(CFTypeRef key) {
  if (!key || CFGetTypeID(key) != CFStringGetTypeID()) return false;
  CFRange found = CFStringFind(static_cast<CFStringRef>(key), CFSTR("Password"), kCFCompareCaseInsensitive);
  return found.location != kCFNotFound;
}

std::string utf8Of(CFStringRef string) {
  if (!string) return "(null)";
  const CFIndex length = CFStringGetLength(string);
  std::string text(static_cast<size_t>(CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8)) + 1, '\0');
  if (!CFStringGetCString(string, text.data(), static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8)) return "?";
  text.resize(std::strlen(text.c_str()));
  return text;
}

// A value as the DEBUG lines show it; the value under a passcode key is
// never shown.
std::string describe(CFTypeRef value) {
  if (!value) return "(null)";
  const CFTypeID type = CFGetTypeID(value);
  if (type == CFStringGetTypeID()) return "\"" + utf8Of(static_cast<CFStringRef>(value)) + "\"";
  if (type == CFNumberGetTypeID()) {
    SInt64 number = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number);
    return std::to_string(number);
  }
  if (type == CFBooleanGetTypeID()) return value == kCFBooleanTrue ? "true" : "false";
  if (type == CFArrayGetTypeID()) {
    std::string text = "(";
    CFArrayRef array = static_cast<CFArrayRef>(value);
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
      text += (i ? ", " : "") + describe(CFArrayGetValueAtIndex(array, i));
    return text + ")";
  }
  if (type == CFDictionaryGetTypeID()) {
    CFDictionaryRef dict = static_cast<CFDictionaryRef>(value);
    const CFIndex count = CFDictionaryGetCount(dict);
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
    std::string text = "{";
    for (CFIndex i = 0; i < count; ++i) {
      text += (i ? "; " : "") + describe(keys[i]) + " = ";
      text += isSecretKey(keys[i]) ? std::string("(hidden)") : describe(values[i]);
    }
    return text + "}";
  }
  CFStringRef description = CFCopyDescription(value);
  std::string text = utf8Of(description);
  if (description) CFRelease(description);
  return text;
}

OSStatus setTicketValue(PMTicketRef ticket, CFStringRef key, CFTypeRef value) {
  const CFTypeID type = CFGetTypeID(value);
  if (type == CFDictionaryGetTypeID())
    return PMTicketSetCFDictionary(ticket, kImportClient, key, static_cast<CFDictionaryRef>(value), false);
  if (type == CFArrayGetTypeID())
    return PMTicketSetCFArray(ticket, kImportClient, key, static_cast<CFArrayRef>(value), false);
  if (type == CFNumberGetTypeID())
    return PMTicketSetCFNumber(ticket, kImportClient, key, static_cast<CFNumberRef>(value), false);
  if (type == CFStringGetTypeID())
    return PMTicketSetCFString(ticket, kImportClient, key, static_cast<CFStringRef>(value), false);
  if (type == CFBooleanGetTypeID())
    return PMTicketSetCFBoolean(ticket, kImportClient, key, static_cast<CFBooleanRef>(value), false);
  if (type == CFDateGetTypeID())
    return PMTicketSetCFDate(ticket, kImportClient, key, static_cast<CFDateRef>(value), false);
  if (type == CFDataGetTypeID())
    return PMTicketSetCFData(ticket, kImportClient, key, static_cast<CFDataRef>(value), false);
  return noErr;  // other types are not ticket values
}

// While booklet layout or a forced paper size is on, the panels keep the
// job's own paper size beside the job stock (the job stock then carries the
// size printed on) and read it back from there. An imported job stock is
// the job's paper from now on: its size replaces the one kept aside, the
// forced size kept with it stays, so the next write does not bring the old
// paper back over the imported one.
OSStatus updateKeptOwnSize(PMTicketRef ticket, CFDictionaryRef settings) {
  static const CFStringRef kStockKey = CFSTR("com.orvel.print.JobLevelStock");
  static const CFStringRef kOwnSizeKey = CFSTR("com.orvel.print.JobLevelStockOwnSize");
  const void* stock = CFDictionaryGetValue(settings, kStockKey);
  if (!stock || CFGetTypeID(stock) != CFDictionaryGetTypeID()) return noErr;
  CFTypeRef kept = nullptr;
  if (PMTicketGetItem(ticket, kPMTopLevel, kPMTopLevel, kOwnSizeKey, &kept) != noErr || !kept ||
      CFGetTypeID(kept) != CFDictionaryGetTypeID())
    return noErr;
  CFMutableDictionaryRef own = CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, static_cast<CFDictionaryRef>(kept));
  if (!own) return memFullErr;
  for (CFStringRef key : {CFSTR("Size"), CFSTR("Width"), CFSTR("Length")}) {
    const void* value = CFDictionaryGetValue(static_cast<CFDictionaryRef>(stock), key);
    if (value)
      CFDictionarySetValue(own, key, value);
    else
      CFDictionaryRemoveValue(own, key);
  }
  OSStatus status = PMTicketSetCFDictionary(ticket, kImportClient, kOwnSizeKey, own, false);
  CFRelease(own);
  return status;
}

// The Job Notes panel writes the login name in place of a sender or
// recipient name while its "Use Login Name" flag is on (a fresh dialog's
// default), so a name the file carries would be replaced by the login name
// at the panel's next write: an imported name that is not empty turns its
// flag off, and the panel then shows and writes the imported name.
OSStatus useImportedNames(PMTicketRef ticket, CFDictionaryRef settings) {
  static const struct {
    CFStringRef nameKey, flagKey;
  } kNames[] = {
      {CFSTR("com.orvel.print.JobNotesSenderName"), CFSTR("com.orvel.print.JobNotesSenderUseLoginName")},
      {CFSTR("com.orvel.print.JobNotesRecipient"), CFSTR("com.orvel.print.JobNotesRecipientUseLoginName")},
  };
  OSStatus status = noErr;
  for (const auto& n : kNames) {
    const void* name = CFDictionaryGetValue(settings, n.nameKey);
    if (!name || CFGetTypeID(name) != CFStringGetTypeID() || CFStringGetLength(static_cast<CFStringRef>(name)) == 0)
      continue;
    OSStatus s = PMTicketSetCFBoolean(ticket, kImportClient, n.flagKey, kCFBooleanFalse, false);
    if (status == noErr) status = s;
  }
  return status;
}

}  // namespace

// ---- The dialog -----------------------------------------------------------

extern "C" OSStatus RunModalJOTICImportDialog() {
  NavDialogCreationOptions options;
  OSStatus status = NavGetDefaultDialogCreationOptions(&options);
  if (status != noErr) return status;
  NavEventUPP callback = NewNavEventUPP(JOTICImportNavEventProc);
  NavDialogRef dialog = nullptr;
  OSStatus imported = noErr;
  if (NavCreateChooseFileDialog(&options, nullptr, callback, nullptr, nullptr, &imported, &dialog) == noErr && dialog)
    NavDialogRun(dialog);
  DisposeNavEventUPP(callback);
  return imported;
}

void JOTICImportNavEventProc(NavEventCallbackMessage selector, NavCBRecPtr parameters, void* userData) {
  if (!parameters) return;
  if (selector == kNavCBTerminate) {
    NavDialogDispose(parameters->context);
    return;
  }
  if (selector != kNavCBUserAction) return;
  NavReplyRecord reply;
  if (NavDialogGetReply(parameters->context, &reply) != noErr) return;
  if (parameters->userAction == kNavUserActionChoose) {
    OSStatus status = JOTICImportFiles(reply.selection);
    if (userData) *static_cast<OSStatus*>(userData) = status;
  }
  NavDisposeReply(&reply);
}

// ---- Files ----------------------------------------------------------------

OSStatus JOTICImportFiles(AEDescList selection) {
  CFMutableDictionaryRef settings =
      CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  long count = 0;
  if (AECountItems(&selection, &count) != noErr) count = 0;
  OSStatus lastError = kJOTICImportUnreadableErr;
  bool anyRead = false;
  for (long index = 1; index <= count; ++index) {
    FSRef ref;
    AEKeyword keyword = 0;
    DescType type = 0;
    Size size = 0;
    if (AEGetNthPtr(&selection, index, typeFSRef, &keyword, &type, &ref, sizeof ref, &size) != noErr) continue;
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr) continue;
    UInt8 path[1024];
    if (FSRefMakePath(&ref, path, sizeof path) != noErr) continue;
    OSStatus status = JOTICImportFileAtPath(reinterpret_cast<const char*>(path), settings);
    if (status == noErr)
      anyRead = true;
    else
      lastError = status;
  }
  OSStatus result = anyRead ? JOTICImportMergeIntoJobTicket(GetCurrentPrintSession(), settings) : lastError;
  CFRelease(settings);
  return result;
}

xmlDocPtr JOTICImportReadDocument(const char* path) {
  if (!path) return nullptr;
  if (FILE* file = std::fopen(path, "rb")) {
    std::fclose(file);
  } else {
    say(std::string(path) + ": cannot be opened: " + std::strerror(errno));
    return nullptr;
  }
  std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
  if (!ctxt || !ctxt->sax) return nullptr;
  ParseGuard guard;
  ctxt->_private = &guard;
  ctxt->sax->entityDecl = refuseEntityDecl;
  ctxt->sax->resolveEntity = refuseExternalEntity;
  ctxt->sax->serror = quiet;
  std::unique_ptr<xmlDoc, DocFree> doc(
      xmlCtxtReadFile(ctxt.get(), path, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (guard.entityDeclared) {
    say(std::string(path) + ": refused, a job ticket declares no entities");
    return nullptr;
  }
  if (!doc || !ctxt->wellFormed) {
    say(std::string(path) + ": cannot be read: " +
        (guard.firstError.empty() ? std::string("not well-formed XML") : guard.firstError));
    return nullptr;
  }
  return doc.release();
}

OSStatus JOTICImportDocument(xmlDocPtr document, CFMutableDictionaryRef settings) {
  if (!document || !settings) return paramErr;
  xmlNodePtr root = xmlDocGetRootElement(document);
  if (!root || !root->name || std::strcmp(reinterpret_cast<const char*>(root->name), "jotic") != 0) {
    say(std::string(document->URL ? reinterpret_cast<const char*>(document->URL) : "(document)") +
        ": refused, its root element is not \"jotic\"");
    return kJOTICImportUnreadableErr;
  }
  // This file's settings, which then replace the earlier files' keys.
  CFMutableDictionaryRef mine =
      CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  _JOTICImportFeatureContext context{document, nullptr, mine};
  IndexedReading indexing;

  if (xmlNodePtr attributes = JOTICImportGetNode(root, ".jotic.job-template-attributes"))
    context.node = attributes->children;
  JOTICImportApplyJobFeatures(&context);
  // The job's name and sender stand in the operation attributes.
  xmlNodePtr operation = JOTICImportGetNode(root, ".jotic.jotic-operation-attributes");
  context.node = operation ? operation->children : nullptr;
  JOTICImportApplyOperationFeatures(&context);

  ComputeFinishingOptionKey(mine);
  const CFIndex count = CFDictionaryGetCount(mine);
  std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(mine, keys.data(), values.data());
  for (CFIndex i = 0; i < count; ++i) CFDictionarySetValue(settings, keys[i], values[i]);
  CFRelease(mine);
  return noErr;
}

OSStatus JOTICImportFileAtPath(const char* path, CFMutableDictionaryRef settings) {
  if (!path || !settings) return paramErr;
  xmlDocPtr document = JOTICImportReadDocument(path);
  if (!document) return kJOTICImportUnreadableErr;
  OSStatus status = JOTICImportDocument(document, settings);
  xmlFreeDoc(document);
  return status;
}

// ---- Nodes and values -------------------------------------------------------

xmlNodePtr JOTICImportGetNode(xmlNodePtr first, const char* path) {
  if (!first || !path) return nullptr;
  return searchSiblings(first, path, 0);
}

CFStringRef JOTICImportGetNodeSyntax(xmlNodePtr element) {
  if (!element || element->type != XML_ELEMENT_NODE) return CFSTR("--Unknown--");
  xmlChar* syntax = xmlGetProp(element, reinterpret_cast<const xmlChar*>("syntax"));
  CFStringRef result = CFSTR("--Unknown--");
  if (syntax) {
    const char* text = reinterpret_cast<const char*>(syntax);
    if (!std::strcmp(text, "keyword") || !std::strcmp(text, "mimeMediaType") || !std::strcmp(text, "enum"))
      result = CFSTR("Keyword");
    else if (!std::strcmp(text, "integer"))
      result = CFSTR("Number");
    else if (!std::strcmp(text, "name") || !std::strcmp(text, "uri") || !std::strcmp(text, "text"))
      result = CFSTR("Name");
    xmlFree(syntax);
  }
  return result;
}

Boolean JOTICImportNodeText(xmlNodePtr element, const char** text) {
  if (!element || element->type != XML_ELEMENT_NODE) return false;
  xmlNodePtr child = element->children;
  if (!child || (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE) || !child->content ||
      !child->content[0])
    return false;
  if (text) *text = reinterpret_cast<const char*>(child->content);
  return true;
}

Boolean JOTICImportParseInteger(const char* text, SInt32* value) {
  if (!text) return false;
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  if (!*p) return false;
  SInt64 magnitude = 0;
  for (; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > static_cast<SInt64>(INT32_MAX) + 1) return false;
  }
  const SInt64 result = negative ? -magnitude : magnitude;
  if (result > INT32_MAX || result < INT32_MIN) return false;
  if (value) *value = static_cast<SInt32>(result);
  return true;
}

CFTypeRef JOTICImportNodeValue(xmlNodePtr element, CFStringRef syntaxName, CFDictionaryRef syntax) {
  const char* text = nullptr;
  if (!syntaxName || !syntax || !JOTICImportNodeText(element, &text)) return nullptr;
  if (CFEqual(syntaxName, CFSTR("Keyword"))) return keywordValue(text, syntax);
  if (CFEqual(syntaxName, CFSTR("Number"))) return numberValue(text, syntax);
  if (CFEqual(syntaxName, CFSTR("Name"))) return nameValue(text, syntax);
  return nullptr;
}

Boolean JOTICImportFeatureOneToOne(NimboFeature feature, _JOTICImportFeatureContext* context, const char* path,
                                   CFStringRef keywordKey, const _JOTICKeywordMap* map, CFStringRef numberKey,
                                   CFStringRef nameKey, JOTICNameCheck check) {
  if (!context || !context->target) return false;
  CFMutableDictionaryRef target = context->target;
  bool used = false;
  if (xmlNodePtr element = JOTICImportGetNode(context->node, path)) {
    CFStringRef syntaxName = JOTICImportGetNodeSyntax(element);
    CFTypeRef value = JOTICImportNodeValue(element, syntaxName, NimboGetFeatureSyntax(feature, syntaxName));
    if (value && CFEqual(syntaxName, CFSTR("Name")) &&
        NimboGetFeatureProperty(feature, CFSTR("KeywordsUseNameSyntax")) == kCFBooleanTrue) {
      // The name may stand for one of the feature's keywords.
      CFArrayRef keywords = NimboGetKeywordsWithPropertyAndValue(feature, CFSTR("JOTICValue"), value);
      CFRelease(value);
      value = nullptr;
      if (CFArrayGetCount(keywords) == 1) {
        NimboKeyword keyword = static_cast<NimboKeyword>(CFArrayGetValueAtIndex(keywords, 0));
        CFDictionaryRef properties = NimboDictionaryValue(keyword, CFSTR("Properties"));
        CFStringRef id = NimboStringValue(keyword, CFSTR("ID"));
        if (id && properties && CFDictionaryGetValue(properties, CFSTR("NameSyntax")) == kCFBooleanTrue) {
          value = CFRetain(id);
          syntaxName = CFSTR("Keyword");
        }
      }
      CFRelease(keywords);
    } else if (value && CFEqual(syntaxName, CFSTR("Name"))) {
      if (nameKey && (!check || check(static_cast<CFStringRef>(value)))) {
        CFDictionarySetValue(target, nameKey, value);
        used = true;
      }
      CFRelease(value);
      value = nullptr;
    }
    if (value && CFEqual(syntaxName, CFSTR("Keyword"))) {
      SInt32 mapped = 0;
      if (map) {
        if (keywordKey && JOTICKeywordMapValue(map, static_cast<CFStringRef>(value), &mapped))
          storeNumber(target, keywordKey, mapped);
        used = true;
      }
    } else if (value && CFEqual(syntaxName, CFSTR("Number")) && numberKey) {
      CFDictionarySetValue(target, numberKey, value);
      used = true;
    }
    if (value) CFRelease(value);
  }
  if (used) return true;
  storeDefault(feature, target, keywordKey, map, numberKey, nameKey);
  return false;
}

// ---- Merging ----------------------------------------------------------------

OSStatus JOTICImportMergeIntoJobTicket(PMPrintSession session, CFDictionaryRef settings) {
  if (!session || !settings) return paramErr;
  if (CFDictionaryGetCount(settings) == 0) return noErr;
  PMTicketRef ticket = nullptr;
  if (GetTicketFromSession(session, kPDE_PMPrintSettingsRef, &ticket) != noErr || !ticket) return noErr;
  const CFIndex count = CFDictionaryGetCount(settings);
  std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(settings, keys.data(), values.data());
  for (CFIndex i = 0; i < count; ++i) {
    if (!keys[i] || CFGetTypeID(keys[i]) != CFStringGetTypeID() || !values[i]) continue;
    CFStringRef key = static_cast<CFStringRef>(keys[i]);
    std::fprintf(stderr, "DEBUG: JOTIC import: %s = %s\n", utf8Of(key).c_str(),
                 isSecretKey(key) ? "(hidden)" : describe(values[i]).c_str());
    setTicketValue(ticket, key, values[i]);
  }
  updateKeptOwnSize(ticket, settings);
  useImportedNames(ticket, settings);
  return PDESync(session, 1);
}
