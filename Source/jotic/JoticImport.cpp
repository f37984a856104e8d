// The job-ticket import, reading and merging (see JoticImport.h).
//
// Process-wide state (owned here): gJOTICNodeIndex.
#include "jotic/JoticImport.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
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
// search meets again is indexed once: a hash table of its element names,
// whose chains keep document order (a list searched once is just walked).
// The tables of every list indexed stand one after another in flat storage,
// which keeps its size from one document to the next; the lists themselves
// are found by their first node in an open table, the list asked for last
// first of all.
struct NodeIndex {
  static constexpr uint32_t kEnd = UINT32_MAX;
  struct Named {
    uint64_t hash;
    std::string_view name;
    xmlNodePtr node;
    uint32_t next;  // the next element of the same bucket, kEnd for none
  };
  struct List {
    xmlNodePtr first = nullptr;  // NULL: a free slot
    bool indexed = false;        // false: searched once so far
    uint32_t heads = 0;          // its buckets in heads
    uint32_t mask = 0;           // bucket count - 1
  };
  bool active = false;
  std::vector<Named> entries;
  std::vector<uint32_t> heads;
  std::vector<List> lists;  // open addressing, a power of two long
  size_t listCount = 0;
  List* last = nullptr;

  void clear() {
    // What a very large document needed is not kept for the next one.
    if (entries.capacity() > 65536) std::vector<Named>().swap(entries);
    if (heads.capacity() > 65536) std::vector<uint32_t>().swap(heads);
    if (lists.size() > 4096) std::vector<List>().swap(lists);
    entries.clear();
    heads.clear();
    std::fill(lists.begin(), lists.end(), List());
    listCount = 0;
    last = nullptr;
  }
};
NodeIndex gJOTICNodeIndex;

// JOTICImportNameHash, with whole-word loads: the last bytes of a name of
// eight or more are read as the word that ends it, shifted down.
uint64_t nameHash(std::string_view name) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  const size_t length = name.size();
  if (length < 8) return JOTICImportNameHash(name.data(), length);
  uint64_t hash = length * kMultiplier;
  const char* p = name.data();
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  uint64_t tail = 0;
  if (const size_t left = length - i) {
    std::memcpy(&tail, p + length - 8, 8);
    tail >>= 8 * (8 - left);
  }
  hash = (hash ^ tail) * kMultiplier;
  return hash ^ (hash >> 32);
}

size_t listSlot(const NodeIndex& index, xmlNodePtr first) {
  return (reinterpret_cast<uintptr_t>(first) >> 4) * 0x9E3779B97F4A7C15ull >> 7 & (index.lists.size() - 1);
}

// The hash table of the list; NULL the first time the list is asked for.
const NodeIndex::List* indexedList(xmlNodePtr first) {
  NodeIndex& index = gJOTICNodeIndex;
  NodeIndex::List* list = index.last && index.last->first == first ? index.last : nullptr;
  if (!list) {
    if (index.lists.empty() || (index.listCount + 1) * 2 > index.lists.size()) {
      std::vector<NodeIndex::List> grown(index.lists.empty() ? 64 : index.lists.size() * 2);
      grown.swap(index.lists);
      for (const NodeIndex::List& kept : grown) {
        if (!kept.first) continue;
        size_t slot = listSlot(index, kept.first);
        while (index.lists[slot].first) slot = (slot + 1) & (index.lists.size() - 1);
        index.lists[slot] = kept;
      }
    }
    size_t slot = listSlot(index, first);
    while (index.lists[slot].first && index.lists[slot].first != first) slot = (slot + 1) & (index.lists.size() - 1);
    list = &index.lists[slot];
    index.last = list;
    if (!list->first) {
      list->first = first;
      ++index.listCount;
      return nullptr;
    }
  }
  if (!list->indexed) {
    const size_t begin = index.entries.size();
    for (xmlNodePtr node = first; node; node = node->next) {
      if (node->type != XML_ELEMENT_NODE || !node->name) continue;
      const std::string_view name = reinterpret_cast<const char*>(node->name);
      index.entries.push_back({nameHash(name), name, node, NodeIndex::kEnd});
    }
    const size_t count = index.entries.size() - begin;
    size_t buckets = 1;
    while (buckets < count) buckets *= 2;
    list->indexed = true;
    list->heads = static_cast<uint32_t>(index.heads.size());
    list->mask = static_cast<uint32_t>(buckets - 1);
    index.heads.resize(index.heads.size() + buckets, NodeIndex::kEnd);
    // From the last element back, so that each chain runs in document order.
    for (size_t i = index.entries.size(); i-- > begin;) {
      uint32_t& head = index.heads[list->heads + (index.entries[i].hash & list->mask)];
      index.entries[i].next = head;
      head = static_cast<uint32_t>(i);
    }
  }
  return list;
}

// Offers visit every element of the sibling list named name, in document
// order, until it answers one; answers that one (NULL when none).
template <typename Visit>
xmlNodePtr firstNamed(xmlNodePtr first, std::string_view name, uint64_t hash, Visit visit) {
  if (!first) return nullptr;
  if (gJOTICNodeIndex.active) {
    if (const NodeIndex::List* list = indexedList(first)) {
      // Indices, not references: a visit may index more lists.
      for (uint32_t i = gJOTICNodeIndex.heads[list->heads + (hash & list->mask)]; i != NodeIndex::kEnd;
           i = gJOTICNodeIndex.entries[i].next) {
        const NodeIndex::Named& named = gJOTICNodeIndex.entries[i];
        if (named.hash != hash || named.name != name) continue;
        if (xmlNodePtr found = visit(named.node)) return found;
      }
      return nullptr;
    }
  }
  for (xmlNodePtr node = first; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE || !node->name) continue;
    const char* text = reinterpret_cast<const char*>(node->name);
    if (std::strncmp(text, name.data(), name.size()) != 0 || text[name.size()] != '\0') continue;
    if (xmlNodePtr found = visit(node)) return found;
  }
  return nullptr;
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
  const bool last = end == wanted.size();
  return firstNamed(node, segment, gJOTICNodeIndex.active ? nameHash(segment) : 0, [&](xmlNodePtr element) {
    return last ? element : searchSiblings(element->children, wanted, end);
  });
}

// The same over a path split beforehand, from its name at index.
xmlNodePtr searchPath(xmlNodePtr node, const JOTICPath& path, size_t index) {
  const JOTICPath::Name& name = path.name(index);
  const bool last = index + 1 == path.count();
  return firstNamed(node, std::string_view(name.text, name.length), name.hash, [&](xmlNodePtr element) {
    return last ? element : searchPath(element->children, path, index + 1);
  });
}

// Indexes the document's sibling lists while it is read; the index goes with
// the reading, before the document can be freed.
struct IndexedReading {
  IndexedReading() { gJOTICNodeIndex.active = true; }
  ~IndexedReading() {
    gJOTICNodeIndex.active = false;
    gJOTICNodeIndex.clear();
  }
};

CFStringRef createString(const char* utf8) {
  return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(utf8),
                                 static_cast<CFIndex>(std::strlen(utf8)), kCFStringEncodingUTF8, false);
}

// The keyword ID of the first keyword whose "JOTICValue" is the text.
CFTypeRef keywordValue(const char* text, const _JOTICSyntaxFacts& keywords) {
  auto found = keywords.keywordsByText.find(std::string_view(text));
  return found == keywords.keywordsByText.end() ? nullptr : CFRetain(found->second);
}

CFTypeRef numberValue(const char* text, const _JOTICSyntaxFacts& syntax) {
  SInt32 value = 0;
  if (!JOTICImportParseInteger(text, &value)) return nullptr;
  if (syntax.minimum.present && value < syntax.minimum.value) return nullptr;
  if (syntax.maximum.present && value > syntax.maximum.value) return nullptr;
  return CFNumberCreate(kCFAllocatorDefault, kCFNumberCFIndexType, &value);
}

CFTypeRef nameValue(const char* text, const _JOTICSyntaxFacts& syntax) {
  CFStringRef name = createString(text);
  if (!name) return nullptr;
  const CFIndex length = CFStringGetLength(name);
  bool valid = !syntax.length.present || length <= syntax.length.value;
  if (valid && syntax.characters) {
    std::vector<UniChar> copied;
    const UniChar* units = CFStringGetCharactersPtr(name);
    if (!units) {
      copied.resize(static_cast<size_t>(length));
      CFStringGetCharacters(name, CFRangeMake(0, length), copied.data());
      units = copied.data();
    }
    for (CFIndex i = 0; i < length && valid; ++i) {
      const UniChar unit = units[i];
      valid = unit < 128 ? syntax.asciiMember[unit] : syntax.set && CFCharacterSetIsCharacterMember(syntax.set, unit);
    }
  }
  if (valid) return name;
  CFRelease(name);
  return nullptr;
}

CFTypeRef judgedValue(const char* text, JOTICSyntaxKind kind, const _JOTICSyntaxFacts& syntax) {
  switch (kind) {
    case JOTICSyntaxKind::Keyword: return keywordValue(text, syntax);
    case JOTICSyntaxKind::Number: return numberValue(text, syntax);
    case JOTICSyntaxKind::Name: return nameValue(text, syntax);
    case JOTICSyntaxKind::Unknown: break;
  }
  return nullptr;
}

void storeNumber(CFMutableDictionaryRef target, CFStringRef key, SInt32 value) { WriteTicketValue(target, key, value); }

// Stores the feature's default under the key for its syntax.
void storeDefault(const _JOTICFeatureFacts& feature, CFMutableDictionaryRef target, CFStringRef keywordKey,
                  const _JOTICKeywordMap* map, CFStringRef numberKey, CFStringRef nameKey) {
  if (!target || !feature.hasDefault) return;
  CFTypeRef value = feature.defaultValue;
  if (feature.defaultKind == JOTICSyntaxKind::Keyword) {
    SInt32 mapped = 0;
    if (keywordKey && CFGetTypeID(value) == CFStringGetTypeID() &&
        JOTICKeywordMapValue(map, static_cast<CFStringRef>(value), &mapped))
      storeNumber(target, keywordKey, mapped);
  } else if (feature.defaultKind == JOTICSyntaxKind::Number) {
    SInt32 number = 0;
    if (numberKey && CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberCFIndexType, &number))
      storeNumber(target, numberKey, number);
  } else if (nameKey) {
    CFDictionarySetValue(target, nameKey, value);
  }
}

// The "syntax" attribute's text, as xmlGetProp gives it but without a copy
// when the attribute is one plain text (a declared default or any other
// form is read by xmlGetProp itself).
template <typename Use>
auto withSyntaxAttribute(xmlNodePtr element, Use use) {
  for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
    const char* name = reinterpret_cast<const char*>(attribute->name);
    if (!name || name[0] != 's' || std::strcmp(name, "syntax") != 0) continue;
    xmlNodePtr child = attribute->children;
    if (attribute->type == XML_ATTRIBUTE_NODE && child && !child->next &&
        (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE))
      return use(reinterpret_cast<const char*>(child->content));
    break;
  }
  xmlChar* copy = xmlGetProp(element, reinterpret_cast<const xmlChar*>("syntax"));
  auto result = use(reinterpret_cast<const char*>(copy));
  if (copy) xmlFree(copy);
  return result;
}

// ---- The merge's diagnostics ----------------------------------------------

bool isSecretKey(CFTypeRef key) {
  if (!key || CFGetTypeID(key) != CFStringGetTypeID()) return false;
  CFRange found = CFStringFind(static_cast<CFStringRef>(key), CFSTR("Password"), kCFCompareCaseInsensitive);
  return found.location != kCFNotFound;
}

std::string utf8Of(CFStringRef string) { return JOTICImportUTF8(string); }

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
  // Settings that hold nothing yet (the first file) take them directly:
  // the same keys, in the same order, as the copy would give them.
  const bool first = CFDictionaryGetCount(settings) == 0 && PlatformDictionaryIsMutable(settings);
  CFMutableDictionaryRef mine =
      first ? settings
            : CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                        &kCFTypeDictionaryValueCallBacks);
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
  if (first) return noErr;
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

xmlNodePtr JOTICImportGetNode(xmlNodePtr first, const JOTICPath& path) {
  if (!path.split()) return JOTICImportGetNode(first, path.text());
  if (!first) return nullptr;
  return searchPath(first, path, 0);
}

void JOTICImportVisitNamed(xmlNodePtr first, const JOTICPath::Name& name, void (*visit)(xmlNodePtr, void*),
                           void* context) {
  firstNamed(first, std::string_view(name.text, name.length), name.hash, [&](xmlNodePtr element) -> xmlNodePtr {
    visit(element, context);
    return nullptr;
  });
}

JOTICSyntaxKind JOTICImportGetNodeSyntaxKind(xmlNodePtr element) {
  if (!element || element->type != XML_ELEMENT_NODE) return JOTICSyntaxKind::Unknown;
  return withSyntaxAttribute(element, [](const char* text) {
    auto is = [text](const char* name, JOTICSyntaxKind kind) {
      return std::strcmp(text, name) == 0 ? kind : JOTICSyntaxKind::Unknown;
    };
    switch (text ? text[0] : '\0') {
      case 'k': return is("keyword", JOTICSyntaxKind::Keyword);
      case 'm': return is("mimeMediaType", JOTICSyntaxKind::Keyword);
      case 'e': return is("enum", JOTICSyntaxKind::Keyword);
      case 'i': return is("integer", JOTICSyntaxKind::Number);
      case 'n': return is("name", JOTICSyntaxKind::Name);
      case 'u': return is("uri", JOTICSyntaxKind::Name);
      case 't': return is("text", JOTICSyntaxKind::Name);
      default: return JOTICSyntaxKind::Unknown;
    }
  });
}

CFStringRef JOTICImportGetNodeSyntax(xmlNodePtr element) { return JOTICSyntaxName(JOTICImportGetNodeSyntaxKind(element)); }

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
  JOTICSyntaxKind kind = JOTICSyntaxKind::Unknown;
  if (CFEqual(syntaxName, CFSTR("Keyword")))
    kind = JOTICSyntaxKind::Keyword;
  else if (CFEqual(syntaxName, CFSTR("Number")))
    kind = JOTICSyntaxKind::Number;
  else if (CFEqual(syntaxName, CFSTR("Name")))
    kind = JOTICSyntaxKind::Name;
  else
    return nullptr;
  return judgedValue(text, kind, *JOTICImportSyntaxFacts(syntax).get());
}

CFTypeRef JOTICImportFeatureNodeValue(xmlNodePtr element, JOTICSyntaxKind kind, const _JOTICFeatureFacts& feature) {
  const _JOTICSyntaxFacts* syntax = feature.syntaxFacts(kind);
  const char* text = nullptr;
  if (!syntax || !JOTICImportNodeText(element, &text)) return nullptr;
  return judgedValue(text, kind, *syntax);
}

Boolean JOTICImportFeatureOneToOne(NimboFeature feature, _JOTICImportFeatureContext* context, const char* path,
                                   CFStringRef keywordKey, const _JOTICKeywordMap* map, CFStringRef numberKey,
                                   CFStringRef nameKey, JOTICNameCheck check) {
  if (!context || !context->target) return false;
  xmlNodePtr element = JOTICImportGetNode(context->node, path);
  return JOTICImportFeatureOneToOneAt(*JOTICImportFeatureFacts(feature).get(), context->target, element, keywordKey,
                                      map, numberKey, nameKey, check);
}

Boolean JOTICImportFeatureOneToOneAt(const _JOTICFeatureFacts& feature, CFMutableDictionaryRef target,
                                     xmlNodePtr element, CFStringRef keywordKey, const _JOTICKeywordMap* map,
                                     CFStringRef numberKey, CFStringRef nameKey, JOTICNameCheck check) {
  if (!target) return false;
  bool used = false;
  if (element) {
    JOTICSyntaxKind kind = JOTICImportGetNodeSyntaxKind(element);
    CFTypeRef value = JOTICImportFeatureNodeValue(element, kind, feature);
    if (value && kind == JOTICSyntaxKind::Name && feature.keywordsUseNameSyntax) {
      // The name may stand for one of the feature's keywords.
      CFStringRef name = static_cast<CFStringRef>(value);
      const CFIndex length = CFStringGetLength(name);
      std::u16string units(static_cast<size_t>(length), u'\0');
      CFStringGetCharacters(name, CFRangeMake(0, length), reinterpret_cast<UniChar*>(units.data()));
      auto found = feature.namedKeywords.find(units);
      CFRelease(value);
      value = nullptr;
      if (found != feature.namedKeywords.end()) {
        value = CFRetain(found->second);
        kind = JOTICSyntaxKind::Keyword;
      }
    } else if (value && kind == JOTICSyntaxKind::Name) {
      if (nameKey && (!check || check(static_cast<CFStringRef>(value)))) {
        CFDictionarySetValue(target, nameKey, value);
        used = true;
      }
      CFRelease(value);
      value = nullptr;
    }
    if (value && kind == JOTICSyntaxKind::Keyword) {
      SInt32 mapped = 0;
      if (map) {
        if (keywordKey && JOTICKeywordMapValue(map, static_cast<CFStringRef>(value), &mapped))
          storeNumber(target, keywordKey, mapped);
        used = true;
      }
    } else if (value && kind == JOTICSyntaxKind::Number && numberKey) {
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
