// The job-ticket import, what it keeps about the device profile (see
// JoticImportFacts.h).
//
// Process-wide state (owned here): gJOTICImportFacts.
#include "jotic/JoticImportFacts.h"

#include <cstring>
#include <vector>

namespace {

// The facts kept for the loaded profile, with the dictionaries they were
// read from (retained, so that no other dictionary can take their address
// while the facts are kept).
struct KeptFacts {
  // The profile generation that both maps belong to. Each lookup goes through refresh, which
  // compares this number before anything kept is handed out.
  UInt32 generation = 0;
  // Keyed by the dictionary's address, not its content, so two equal dictionaries have separate
  // entries and a key stays meaningful just as long as its dictionary is retained.
  std::unordered_map<CFDictionaryRef, std::shared_ptr<const _JOTICSyntaxFacts>> syntaxes;
  // A null feature can have an entry here as well; it adds nothing to retained.
  std::unordered_map<NimboFeature, std::shared_ptr<const _JOTICFeatureFacts>> features;
  std::vector<CFTypeRef> retained;

  ~KeptFacts() { clear(); }
  // The facts go before the dictionaries are released, because they hold strings and values of
  // those dictionaries without a reference of their own. Feature facts share their syntax facts,
  // so a syntax entry is destroyed once both maps have let go of it.
  void clear() {
    features.clear();
    syntaxes.clear();
    for (CFTypeRef dictionary : retained) CFRelease(dictionary);
    retained.clear();
  }
  // After a change of profile this frees everything kept, so a handle that was made from kept
  // facts must not be used across it. With an unchanged generation it costs one comparison.
  void refresh() {
    if (generation == NimboProfileGeneration()) return;
    clear();
    generation = NimboProfileGeneration();
  }
};
KeptFacts gJOTICImportFacts;

bool isMutable(CFTypeRef dictionary) { return dictionary && PlatformDictionaryIsMutable(dictionary); }

// Whether what the facts read from a dictionary cannot change: it, and the
// dictionaries among its values and their "Properties", are immutable.
bool fixed(CFDictionaryRef dictionary) {
  // An absent dictionary has nothing that could change, so it counts as fixed.
  if (!dictionary) return true;
  if (isMutable(dictionary)) return false;
  const CFIndex count = CFDictionaryGetCount(dictionary);
  std::vector<const void*> values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(dictionary, nullptr, values.data());
  for (const void* value : values) {
    if (!value || CFGetTypeID(value) != CFDictionaryGetTypeID()) continue;
    // The check goes exactly as deep as makeSyntaxFacts reads: the syntax dictionary, each
    // keyword's dictionary, and that one's "Properties". Reading deeper there means checking
    // deeper here, or stale facts would be kept.
    if (isMutable(value) || isMutable(NimboDictionaryValue(static_cast<CFDictionaryRef>(value), CFSTR("Properties"))))
      return false;
  }
  return true;
}

// Test present before using value: CFNumberGetValue answers false for a number that does not fit
// exactly, such as 2.5, and may still have stored an approximation.
_JOTICLimit limitOf(CFDictionaryRef syntax, CFStringRef key) {
  _JOTICLimit limit;
  CFNumberRef number = NimboNumberValue(syntax, key);
  limit.present = number && CFNumberGetValue(number, kCFNumberSInt64Type, &limit.value);
  return limit;
}

// Reads the dictionary in all three roles (keywords, number limits, name limits) without asking
// which one it has; what does not apply stays empty. The dictionary must not be null, which
// syntaxFacts sees to.
std::shared_ptr<_JOTICSyntaxFacts> makeSyntaxFacts(CFDictionaryRef syntax) {
  auto facts = std::make_shared<_JOTICSyntaxFacts>();
  const CFIndex count = CFDictionaryGetCount(syntax);
  std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(syntax, keys.data(), values.data());
  for (CFIndex i = 0; i < count; ++i) {
    if (!keys[i] || CFGetTypeID(keys[i]) != CFStringGetTypeID()) continue;
    if (!values[i] || CFGetTypeID(values[i]) != CFDictionaryGetTypeID()) continue;
    CFDictionaryRef properties = NimboDictionaryValue(static_cast<CFDictionaryRef>(values[i]), CFSTR("Properties"));
    CFStringRef jotic = NimboStringValue(properties, CFSTR("JOTICValue"));
    // emplace leaves an existing entry alone, which is what lets the first keyword of a text win.
    // The ID is the dictionary's own key, not retained here.
    if (jotic) facts->keywordsByText.emplace(JOTICImportUTF8(jotic), static_cast<CFStringRef>(keys[i]));
  }
  facts->minimum = limitOf(syntax, CFSTR("Minimum"));
  facts->maximum = limitOf(syntax, CFSTR("Maximum"));
  facts->length = limitOf(syntax, CFSTR("Length"));
  facts->characters = NimboStringValue(syntax, CFSTR("CharacterSet"));
  if (facts->characters) {
    // Created here and therefore owned by the facts; their destructor releases it. The characters
    // string is only borrowed from the dictionary.
    facts->set = CFCharacterSetCreateWithCharactersInString(kCFAllocatorDefault, facts->characters);
    if (facts->set)
      for (UniChar c = 0; c < 128; ++c) facts->asciiMember[c] = CFCharacterSetIsCharacterMember(facts->set, c);
  }
  return facts;
}

// Tells through kept who owns the result: true means the process-wide map does, false means the
// returned pointer is the sole owner, or that there is no dictionary at all.
std::shared_ptr<const _JOTICSyntaxFacts> syntaxFacts(CFDictionaryRef syntax, bool* kept) {
  *kept = false;
  if (!syntax) return nullptr;
  gJOTICImportFacts.refresh();
  auto found = gJOTICImportFacts.syntaxes.find(syntax);
  if (found != gJOTICImportFacts.syntaxes.end()) {
    *kept = true;
    return found->second;
  }
  // Facts of a dictionary that may change are made for this one call and not entered in the map.
  if (!fixed(syntax)) return makeSyntaxFacts(syntax);
  *kept = true;
  std::shared_ptr<const _JOTICSyntaxFacts> facts = makeSyntaxFacts(syntax);
  // The reference keeps the address, which is the map's key, from being reused by another
  // dictionary until clear.
  gJOTICImportFacts.retained.push_back(CFRetain(syntax));
  gJOTICImportFacts.syntaxes.emplace(syntax, facts);
  return facts;
}

std::u16string unitsOf(CFStringRef string) {
  // The length counts UTF-16 units, so a character outside the basic plane takes two. The string
  // must not be null.
  std::u16string units(static_cast<size_t>(CFStringGetLength(string)), u'\0');
  CFStringGetCharacters(string, CFRangeMake(0, static_cast<CFIndex>(units.size())),
                        reinterpret_cast<UniChar*>(units.data()));
  return units;
}

// The keywords a name may stand for (NimboGetKeywordsWithPropertyAndValue
// with "JOTICValue", then the one keyword's "ID" when it takes name syntax).
void addNamedKeywords(_JOTICFeatureFacts* facts) {
  if (!facts->keywordSyntax) return;
  const CFIndex count = CFDictionaryGetCount(facts->keywordSyntax);
  std::vector<const void*> values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(facts->keywordSyntax, nullptr, values.data());
  struct Matches {
    CFIndex count = 0;
    CFDictionaryRef first = nullptr;
  };
  // Grouped by text first, because a text shared by several keywords must yield nothing here,
  // whereas keywordsByText settles the same case by taking the first.
  std::unordered_map<std::u16string, Matches> byText;
  for (const void* keyword : values) {
    if (!keyword || CFGetTypeID(keyword) != CFDictionaryGetTypeID()) continue;
    CFDictionaryRef properties = NimboDictionaryValue(static_cast<CFDictionaryRef>(keyword), CFSTR("Properties"));
    CFTypeRef held = properties ? CFDictionaryGetValue(properties, CFSTR("JOTICValue")) : nullptr;
    // Only a string equals the name (CFEqual).
    if (!held || CFGetTypeID(held) != CFStringGetTypeID()) continue;
    Matches& matches = byText[unitsOf(static_cast<CFStringRef>(held))];
    if (matches.count++ == 0) matches.first = static_cast<CFDictionaryRef>(keyword);
  }
  for (const auto& [text, matches] : byText) {
    // With two keywords that both have the text "none", the count is 2 and neither gets an entry.
    if (matches.count != 1) continue;
    CFDictionaryRef properties = NimboDictionaryValue(matches.first, CFSTR("Properties"));
    CFStringRef id = NimboStringValue(matches.first, CFSTR("ID"));
    // Compared by identity with the boolean constant, so a number 1 under "NameSyntax" does not
    // count as true.
    if (id && properties && CFDictionaryGetValue(properties, CFSTR("NameSyntax")) == kCFBooleanTrue)
      facts->namedKeywords.emplace(text, id);
  }
}

// Any name other than the two tested becomes Name; Unknown is not a possible answer. The name must
// not be null.
JOTICSyntaxKind kindOfName(CFStringRef syntaxName) {
  if (CFEqual(syntaxName, CFSTR("Keyword"))) return JOTICSyntaxKind::Keyword;
  if (CFEqual(syntaxName, CFSTR("Number"))) return JOTICSyntaxKind::Number;
  return JOTICSyntaxKind::Name;
}

std::shared_ptr<_JOTICFeatureFacts> makeFeatureFacts(NimboFeature feature, bool* keep) {
  auto facts = std::make_shared<_JOTICFeatureFacts>();
  facts->keywordSyntax = NimboGetFeatureSyntax(feature, CFSTR("Keyword"));
  facts->numberSyntax = NimboGetFeatureSyntax(feature, CFSTR("Number"));
  facts->nameSyntax = NimboGetFeatureSyntax(feature, CFSTR("Name"));
  // Each call below overwrites kept, so all gathers the three answers.
  bool kept = true, all = true;
  facts->keyword = syntaxFacts(facts->keywordSyntax, &kept);
  // A missing dictionary also reports kept as false, but it cannot change and so must not stop the
  // feature from being kept.
  all = all && (kept || !facts->keywordSyntax);
  facts->number = syntaxFacts(facts->numberSyntax, &kept);
  all = all && (kept || !facts->numberSyntax);
  facts->name = syntaxFacts(facts->nameSyntax, &kept);
  all = all && (kept || !facts->nameSyntax);
  facts->keywordsUseNameSyntax = NimboGetFeatureProperty(feature, CFSTR("KeywordsUseNameSyntax")) == kCFBooleanTrue;
  if (facts->keywordsUseNameSyntax) addNamedKeywords(facts.get());
  CFStringRef syntaxName = nullptr;
  CFTypeRef value = nullptr;
  // The default's value is stored without a reference, so it lives as long as the profile data it
  // comes from.
  if (feature && NimboGetFeatureDefaultValue(feature, &syntaxName, &value)) {
    facts->hasDefault = true;
    facts->defaultKind = kindOfName(syntaxName);
    facts->defaultValue = value;
  }
  *keep = all && !isMutable(feature) && !isMutable(NimboDictionaryValue(feature, CFSTR("Syntax"))) &&
          !isMutable(NimboDictionaryValue(feature, CFSTR("Properties")));
  return facts;
}

}  // namespace

_JOTICSyntaxFacts::~_JOTICSyntaxFacts() {
  if (set) CFRelease(set);
}

CFStringRef JOTICSyntaxName(JOTICSyntaxKind kind) {
  switch (kind) {
    case JOTICSyntaxKind::Keyword: return CFSTR("Keyword");
    case JOTICSyntaxKind::Number: return CFSTR("Number");
    case JOTICSyntaxKind::Name: return CFSTR("Name");
    case JOTICSyntaxKind::Unknown: break;
  }
  return CFSTR("--Unknown--");
}

// The buffer is sized for the longest possible encoding plus the closing NUL, then cut to what was
// written: 5 units reserve 16 bytes, and "A4" ends up with 2.
std::string JOTICImportUTF8(CFStringRef string) {
  if (!string) return "(null)";
  const CFIndex length = CFStringGetLength(string);
  std::string text(static_cast<size_t>(CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8)) + 1, '\0');
  if (!CFStringGetCString(string, text.data(), static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8)) return "?";
  text.resize(std::strlen(text.c_str()));
  return text;
}

CFDictionaryRef _JOTICFeatureFacts::syntax(JOTICSyntaxKind kind) const {
  switch (kind) {
    case JOTICSyntaxKind::Keyword: return keywordSyntax;
    case JOTICSyntaxKind::Number: return numberSyntax;
    case JOTICSyntaxKind::Name: return nameSyntax;
    case JOTICSyntaxKind::Unknown: break;
  }
  return nullptr;
}

// The pointer belongs to these feature facts and must not outlive them. Null stands for Unknown as
// well as for a syntax the feature lacks.
const _JOTICSyntaxFacts* _JOTICFeatureFacts::syntaxFacts(JOTICSyntaxKind kind) const {
  switch (kind) {
    case JOTICSyntaxKind::Keyword: return keyword.get();
    case JOTICSyntaxKind::Number: return number.get();
    case JOTICSyntaxKind::Name: return name.get();
    case JOTICSyntaxKind::Unknown: break;
  }
  return nullptr;
}

JOTICFactsRef<_JOTICSyntaxFacts> JOTICImportSyntaxFacts(CFDictionaryRef syntax) {
  bool kept = false;
  std::shared_ptr<const _JOTICSyntaxFacts> facts = syntaxFacts(syntax, &kept);
  // Kept facts are passed as a bare pointer, without counting references; the map owns them.
  // Otherwise the handle takes over the only ownership.
  if (kept) return JOTICFactsRef<_JOTICSyntaxFacts>(facts.get());
  return JOTICFactsRef<_JOTICSyntaxFacts>(std::move(facts));
}

JOTICFactsRef<_JOTICFeatureFacts> JOTICImportFeatureFacts(NimboFeature feature) {
  gJOTICImportFacts.refresh();
  auto found = gJOTICImportFacts.features.find(feature);
  if (found != gJOTICImportFacts.features.end()) return JOTICFactsRef<_JOTICFeatureFacts>(found->second.get());
  bool keep = false;
  // This may add syntax facts to the map and to retained even when the feature itself turns out
  // not to be kept.
  std::shared_ptr<_JOTICFeatureFacts> facts = makeFeatureFacts(feature, &keep);
  if (!keep) return JOTICFactsRef<_JOTICFeatureFacts>(std::shared_ptr<const _JOTICFeatureFacts>(std::move(facts)));
  if (feature) gJOTICImportFacts.retained.push_back(CFRetain(feature));
  // Taken before the move below, which leaves facts empty.
  const _JOTICFeatureFacts* kept = facts.get();
  gJOTICImportFacts.features.emplace(feature, std::move(facts));
  return JOTICFactsRef<_JOTICFeatureFacts>(kept);
}
