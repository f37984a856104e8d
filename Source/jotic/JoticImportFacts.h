// The job-ticket import, what it keeps about the device profile: for each
// syntax dictionary of a feature ("Keyword", "Number" or "Name") what the
// judging of an element reads from it (the keyword IDs by their texts, the
// limits, the character set), and for each feature its three syntax
// dictionaries, whether its keywords use name syntax (and its keywords by
// their texts for that), and its default. Every element of every file is
// judged against these, so each is read from the profile once instead of
// once per element.
//
// The facts are made on first use and hold exactly what the profile
// queries (DeviceProfile.h) answer. They are kept only for dictionaries
// that cannot change (a mutable one is read afresh each time), each
// retained while kept, and all are dropped when the profile changes
// (NimboProfileGeneration).
//
// Process-wide state (JoticImportFacts.cpp): gJOTICImportFacts, the facts
// of the syntax dictionaries and of the features met so far, and the
// profile generation they belong to. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/cf.h"
#include "jotic/DeviceProfile.h"

// The profile syntaxes an element's "syntax" attribute can name.
enum class JOTICSyntaxKind { Unknown, Keyword, Number, Name };

// The profile's name of a syntax: "Keyword", "Number", "Name",
// "--Unknown--".
CFStringRef JOTICSyntaxName(JOTICSyntaxKind kind);

// The string as UTF-8: "(null)" for NULL, "?" when it has no UTF-8 form,
// cut at an embedded NUL.
std::string JOTICImportUTF8(CFStringRef string);

// A whole-number limit of a syntax dictionary, as NimboNumberValue and
// CFNumberGetValue (64 bits) give it; present is false without one.
struct _JOTICLimit {
  bool present = false;
  SInt64 value = 0;
};

struct _JOTICTextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// What judging reads from one syntax dictionary.
struct _JOTICSyntaxFacts {
  _JOTICSyntaxFacts() = default;
  _JOTICSyntaxFacts(const _JOTICSyntaxFacts&) = delete;
  _JOTICSyntaxFacts& operator=(const _JOTICSyntaxFacts&) = delete;
  ~_JOTICSyntaxFacts();

  // As a keyword dictionary: the keyword IDs by their "JOTICValue" texts
  // (UTF-8), the first keyword of a text in the dictionary's order winning.
  std::unordered_map<std::string, CFStringRef, _JOTICTextHash, std::equal_to<>> keywordsByText;
  // As a number dictionary.
  _JOTICLimit minimum, maximum;
  // As a name dictionary: the "Length" limit (UTF-16 units) and the
  // "CharacterSet" (characters NULL without one; set NULL when it could
  // not be made, so that no character belongs to it), with the membership
  // of the ASCII characters looked up once.
  _JOTICLimit length;
  CFStringRef characters = nullptr;
  CFCharacterSetRef set = nullptr;
  bool asciiMember[128] = {};
};

// What the import reads from one feature.
struct _JOTICFeatureFacts {
  _JOTICFeatureFacts() = default;
  _JOTICFeatureFacts(const _JOTICFeatureFacts&) = delete;
  _JOTICFeatureFacts& operator=(const _JOTICFeatureFacts&) = delete;

  // NimboGetFeatureSyntax for "Keyword", "Number" and "Name", with their
  // facts (NULL where the feature has no such dictionary).
  CFDictionaryRef keywordSyntax = nullptr, numberSyntax = nullptr, nameSyntax = nullptr;
  std::shared_ptr<const _JOTICSyntaxFacts> keyword, number, name;
  // The "KeywordsUseNameSyntax" property is kCFBooleanTrue.
  bool keywordsUseNameSyntax = false;
  // For a name standing for a keyword: by the text of a "JOTICValue"
  // (UTF-16), the "ID" to take when exactly one keyword has that text and
  // its properties say "NameSyntax" true; NULL otherwise.
  std::unordered_map<std::u16string, CFStringRef> namedKeywords;
  // NimboGetFeatureDefaultValue.
  bool hasDefault = false;
  JOTICSyntaxKind defaultKind = JOTICSyntaxKind::Unknown;
  CFTypeRef defaultValue = nullptr;

  CFDictionaryRef syntax(JOTICSyntaxKind kind) const;
  const _JOTICSyntaxFacts* syntaxFacts(JOTICSyntaxKind kind) const;
};

// The facts of a dictionary: those kept for it, or for a mutable one its
// own, which the handle holds.
template <typename Facts>
class JOTICFactsRef {
 public:
  JOTICFactsRef() = default;
  explicit JOTICFactsRef(const Facts* kept) : facts_(kept) {}
  explicit JOTICFactsRef(std::shared_ptr<const Facts> own) : facts_(own.get()), own_(std::move(own)) {}
  const Facts* get() const { return facts_; }
  const Facts* operator->() const { return facts_; }
  explicit operator bool() const { return facts_ != nullptr; }

 private:
  const Facts* facts_ = nullptr;
  std::shared_ptr<const Facts> own_;
};

// The facts of a syntax dictionary (none for NULL) and of a feature (for
// NULL, those of a feature without anything). Kept ones stay valid until
// the profile changes.
JOTICFactsRef<_JOTICSyntaxFacts> JOTICImportSyntaxFacts(CFDictionaryRef syntax);
JOTICFactsRef<_JOTICFeatureFacts> JOTICImportFeatureFacts(NimboFeature feature);
