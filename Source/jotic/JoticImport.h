// The job-ticket import, reading and merging: the choose-file dialog, the
// reading of JOTIC files with libxml2, the node search and the judging of
// element values against the device profile, the one-to-one mapping of a
// feature onto up to three ticket keys, and the merge of the imported
// settings into the print-settings ticket (client "ORVEL"), after which
// every panel re-reads the ticket. The per-feature rules are in
// JoticImportFeature.h.
//
// Reading is safe against hostile files: the parser never touches the
// network, never loads a DTD and refuses every entity declaration, so no
// entity is expanded or fetched. A file that is not well-formed XML, or
// whose root element is not "jotic", is refused with a line on standard
// error and contributes nothing. Several files: each is read on its own,
// then its top-level keys replace those of the files before it, so the
// last file decides every key it sets.
//
// Process-wide state (JoticImport.cpp): gJOTICNodeIndex, the element names
// of each sibling list of the document being read, dropped when its reading
// ends (the profile itself is DeviceProfile.h's, what the import keeps about
// it JoticImportFacts.h's, the nesting kind JoticImportFeature.h's). Main
// thread only; not reentrant.
#pragma once

#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "jotic/DeviceProfile.h"
#include "jotic/JoticImportFacts.h"
#include "jotic/JoticImportMaps.h"

// -208: the file cannot be read as a job ticket.
constexpr OSStatus kJOTICImportUnreadableErr = -208;

// What every per-feature call works on: the document, the first node of the
// collection being read (NULL when that collection is missing) and the
// dictionary the values go to.
struct _JOTICImportFeatureContext {
  xmlDocPtr document;
  xmlNodePtr node;
  CFMutableDictionaryRef target;
};

// A check a name must pass, beyond the profile's character set and length,
// before it is stored (the save location); true accepts.
typedef Boolean (*JOTICNameCheck)(CFStringRef name);

// Runs the choose-file dialog; the chosen files are imported by the event
// callback. Answers the dialog options' failure status, the import's status
// after a Choose (0 when it succeeded, so a file that cannot be read is not
// reported as imported), 0 when the user cancels. Exported by name, for the
// stand-in print dialog's call step.
extern "C" OSStatus RunModalJOTICImportDialog();
// The dialog's event callback: imports the selection on Choose (its status
// goes to the OSStatus userData points to, when given), disposes of the
// dialog when it terminates.
void JOTICImportNavEventProc(NavEventCallbackMessage selector, NavCBRecPtr parameters, void* userData);
// Reads every file of the selection and merges what was read into the
// current session's ticket. Answers the merge's status, or the last file's
// error when no file could be read (the ticket is then left alone).
OSStatus JOTICImportFiles(AEDescList selection);
// Reads one file into the settings. kJOTICImportUnreadableErr (settings
// unchanged) when it is not well-formed XML or not a job ticket, paramErr
// for NULL arguments, else 0.
OSStatus JOTICImportFileAtPath(const char* path, CFMutableDictionaryRef settings);
// The same for a document already parsed (whose root is checked).
OSStatus JOTICImportDocument(xmlDocPtr document, CFMutableDictionaryRef settings);
// Parses a file the safe way described above; NULL (with the reason on
// standard error) when it is not well-formed. The caller frees it.
xmlDocPtr JOTICImportReadDocument(const char* path);

// The first element, depth first from the sibling list starting at first,
// whose path of names (each preceded by ".") equals path; NULL when none.
xmlNodePtr JOTICImportGetNode(xmlNodePtr first, const char* path);

// The hash the node search files element names under.
constexpr uint64_t JOTICImportNameHash(const char* name, size_t length) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  uint64_t hash = length * kMultiplier;
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word = 0;
    for (size_t b = 0; b < 8; ++b) word |= static_cast<uint64_t>(static_cast<unsigned char>(name[i + b])) << (8 * b);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  uint64_t tail = 0;
  for (size_t b = 0; i + b < length; ++b)
    tail |= static_cast<uint64_t>(static_cast<unsigned char>(name[i + b])) << (8 * b);
  hash = (hash ^ tail) * kMultiplier;
  return hash ^ (hash >> 32);
}

// A path as JOTICImportGetNode takes it, split into its names with their
// hashes when it is made (at compile time for a constant), so that a search
// repeated for every file and page does not split it again. A path that
// does not start with "." finds nothing; one of more names than it holds is
// searched as text.
class JOTICPath {
 public:
  static constexpr size_t kMostNames = 8;
  struct Name {
    const char* text = nullptr;
    size_t length = 0;
    uint64_t hash = 0;
  };

  // Not explicit: the rules' tables give their paths as text.
  constexpr JOTICPath(const char* path) : text_(path) {
    if (!path || path[0] != '.') return;
    const char* name = path + 1;
    for (const char* p = name;; ++p) {
      if (*p != '.' && *p != '\0') continue;
      if (count_ == kMostNames) {
        count_ = 0;
        split_ = false;
        return;
      }
      names_[count_++] = {name, static_cast<size_t>(p - name), JOTICImportNameHash(name, static_cast<size_t>(p - name))};
      if (*p == '\0') break;
      name = p + 1;
    }
    split_ = true;
  }
  // A path was given (the rules' second paths may be NULL).
  constexpr explicit operator bool() const { return text_ != nullptr; }
  constexpr const char* text() const { return text_; }
  constexpr bool split() const { return split_; }
  constexpr size_t count() const { return count_; }
  constexpr const Name& name(size_t i) const { return names_[i]; }

 private:
  const char* text_ = nullptr;
  Name names_[kMostNames] = {};
  size_t count_ = 0;
  bool split_ = false;
};

// The same search for a path made beforehand.
xmlNodePtr JOTICImportGetNode(xmlNodePtr first, const JOTICPath& path);
// Calls visit with every element of the sibling list starting at first
// whose name is name, in document order.
void JOTICImportVisitNamed(xmlNodePtr first, const JOTICPath::Name& name, void (*visit)(xmlNodePtr, void*),
                           void* context);
template <typename Visit>
void JOTICImportForEachNamed(xmlNodePtr first, const JOTICPath::Name& name, Visit visit) {
  JOTICImportVisitNamed(
      first, name, [](xmlNodePtr node, void* context) { (*static_cast<Visit*>(context))(node); }, &visit);
}
// The profile syntax of the element's "syntax" attribute: "Keyword" for
// keyword, mimeMediaType and enum, "Number" for integer, "Name" for name,
// uri and text, "--Unknown--" otherwise.
CFStringRef JOTICImportGetNodeSyntax(xmlNodePtr element);
// The element's text: the content of its first child when that is text
// (an entity reference or any other node gives none). False when there is
// no such text.
Boolean JOTICImportNodeText(xmlNodePtr element, const char** text);
// The element's value by syntax (a new object the caller releases), or NULL:
// "Keyword" the ID of the first keyword whose "JOTICValue" equals the text;
// "Number" a plain decimal whole number of 32 bits within the "Minimum" and
// "Maximum" given; "Name" a string of valid UTF-8 within the "CharacterSet"
// and the "Length" (UTF-16 units) given.
CFTypeRef JOTICImportNodeValue(xmlNodePtr element, CFStringRef syntaxName, CFDictionaryRef syntax);
// Parses a plain decimal whole number ("-" allowed, nothing else) that fits
// 32 bits; false for anything else.
Boolean JOTICImportParseInteger(const char* text, SInt32* value);

// One-to-one mapping: the element at path (relative to context->node)
// judged against the feature and stored in context->target under the key
// for its syntax (the keyword's mapped value, the number, the name); true
// when the file's value was used. Otherwise the feature's default is stored
// under the key for the default's syntax, and the answer is false. A name
// that fails check (when given) is not used.
Boolean JOTICImportFeatureOneToOne(NimboFeature feature, _JOTICImportFeatureContext* context, const char* path,
                                   CFStringRef keywordKey, const _JOTICKeywordMap* map, CFStringRef numberKey,
                                   CFStringRef nameKey, JOTICNameCheck check = nullptr);

// The same with what is kept about the feature (JoticImportFacts.h), for
// the feature rules: the syntax of the element's "syntax" attribute; the
// element's value by that syntax (NULL for --Unknown-- or a syntax the
// feature lacks); the one-to-one mapping of an element already found
// (NULL: the file lacks it) into target.
JOTICSyntaxKind JOTICImportGetNodeSyntaxKind(xmlNodePtr element);
CFTypeRef JOTICImportFeatureNodeValue(xmlNodePtr element, JOTICSyntaxKind kind, const _JOTICFeatureFacts& feature);
Boolean JOTICImportFeatureOneToOneAt(const _JOTICFeatureFacts& feature, CFMutableDictionaryRef target,
                                     xmlNodePtr element, CFStringRef keywordKey, const _JOTICKeywordMap* map,
                                     CFStringRef numberKey, CFStringRef nameKey, JOTICNameCheck check = nullptr);

// Writes every imported setting into the session's print-settings ticket
// with client "ORVEL", unlocked, by its type, then has every panel read the
// ticket (PDESync direction 1). paramErr for a NULL session or settings; 0
// and nothing done for empty settings. Each key and value goes to standard
// error as a DEBUG line; passcodes are never shown.
OSStatus JOTICImportMergeIntoJobTicket(PMPrintSession session, CFDictionaryRef settings);
