// The font list, read from fontconfig, and the alias table of the fonts
// the product names that Linux does not ship.
//
// Process-wide state: the registry (fonts and families), read once on first
// use and kept for the process, and the set of aliases already reported
// missing; main thread only.
#include "platform/graphics/FontRegistry.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

namespace graphics::fonts {
namespace {

// PostScript names the product uses (the default watermark font is
// "ArialMT") that Debian has no font for, each with the metric-compatible
// face that stands in for it (package fonts-liberation2): texts keep their
// widths, so layouts and stored text origins stay as they were made.
struct FontAlias {
  // Both are PostScript names, compared whole and with case.
  const char* name;
  const char* substitute;
};
constexpr FontAlias kFontAliases[] = {
    {"ArialMT", "LiberationSans"},
    {"Arial-BoldMT", "LiberationSans-Bold"},
    {"Arial-ItalicMT", "LiberationSans-Italic"},
    {"Arial-BoldItalicMT", "LiberationSans-BoldItalic"},
};

// Holds alias names whose substitute was not found, so that repeated lookups print one line for
// each.
std::set<std::string> gReportedAliases;

// Fonts and families refer to each other by number, not pointer, and in both vectors the entry
// with id n sits at index n - 1.
struct Registry {
  std::vector<Font> fonts;
  std::vector<Family> families;
};

// Takes the first value of the property, or an empty string if there is none. The copy matters:
// fontconfig's string belongs to the pattern, which read() destroys.
std::string stringOf(FcPattern* p, const char* object) {
  FcChar8* s = nullptr;
  if (FcPatternGetString(p, object, 0, &s) != FcResultMatch || !s) return {};
  return reinterpret_cast<const char*>(s);
}

int intOf(FcPattern* p, const char* object, int fallback) {
  int v = 0;
  return FcPatternGetInteger(p, object, 0, &v) == FcResultMatch ? v : fallback;
}

// Only weights from bold upwards set the bold bit, so a semibold face counts as plain. Italic and
// oblique share one bit: a bold oblique face gets 1 | 2 = 3.
SInt16 styleBits(FcPattern* p) {
  SInt16 bits = 0;
  if (intOf(p, FC_WEIGHT, FC_WEIGHT_REGULAR) >= FC_WEIGHT_BOLD) bits |= kStyleBold;
  if (intOf(p, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN) bits |= kStyleItalic;
  int width = intOf(p, FC_WIDTH, FC_WIDTH_NORMAL);
  if (width < FC_WIDTH_NORMAL) bits |= kStyleCondensed;
  if (width > FC_WIDTH_NORMAL) bits |= kStyleExtended;
  return bits;
}

// Lists, sorts, removes duplicates and then numbers the fonts. The numbering depends on the order,
// so nothing may reorder or drop entries after it.
Registry read() {
  Registry r;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) {
    std::fprintf(stderr, "graphics: fontconfig could not be set up; there are no fonts\n");
    return r;
  }
  // An empty pattern matches every font; the object set names the properties to return, and
  // nullptr ends its argument list.
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_POSTSCRIPT_NAME, FC_FILE, FC_INDEX,
                                          FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
  FcFontSet* set = (pattern && objects) ? FcFontList(config, pattern, objects) : nullptr;
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* p = set->fonts[i];
      Font f;
      f.file = stringOf(p, FC_FILE);
      f.familyName = stringOf(p, FC_FAMILY);
      // Without a file the font cannot be opened, and without a family name it cannot be grouped.
      if (f.file.empty() || f.familyName.empty()) continue;
      f.faceIndex = intOf(p, FC_INDEX, 0);
      f.styleName = stringOf(p, FC_STYLE);
      f.fullName = stringOf(p, FC_FULLNAME);
      if (f.fullName.empty()) f.fullName = f.styleName.empty() ? f.familyName : f.familyName + " " + f.styleName;
      f.postScriptName = stringOf(p, FC_POSTSCRIPT_NAME);
      f.style = styleBits(p);
      r.fonts.push_back(std::move(f));
    }
    FcFontSetDestroy(set);
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  FcConfigDestroy(config);

  // Counting the style bits first puts the plainest face at the head of its family: regular (0
  // bits), then bold or italic (1 bit), then bold italic (2 bits). The cast through UInt16 keeps a
  // negative value from widening into extra bits.
  auto key = [](const Font& f) {
    return std::make_tuple(f.familyName, std::popcount(static_cast<unsigned>(static_cast<UInt16>(f.style))), f.style,
                           f.styleName, f.file, f.faceIndex);
  };
  std::sort(r.fonts.begin(), r.fonts.end(), [&](const Font& a, const Font& b) { return key(a) < key(b); });
  // std::unique compares neighbours only, so this has to follow the sort.
  r.fonts.erase(std::unique(r.fonts.begin(), r.fonts.end(),
                            [](const Font& a, const Font& b) { return a.file == b.file && a.faceIndex == b.faceIndex; }),
                r.fonts.end());
  // Numbers beyond what the calls' types hold are not handed out.
  if (r.fonts.size() > 32767) r.fonts.resize(32767);
  for (size_t i = 0; i < r.fonts.size(); ++i) {
    Font& f = r.fonts[i];
    f.id = static_cast<UInt32>(i + 1);
    // A new family starts whenever the name changes, which works because the fonts are sorted by
    // family name. There are never more families than fonts, so the limit above also keeps family
    // numbers within SInt16.
    if (r.families.empty() || r.families.back().name != f.familyName)
      r.families.push_back(Family{static_cast<SInt16>(r.families.size() + 1), f.familyName, {}});
    f.family = r.families.back().id;
    r.families.back().fonts.push_back(f.id);
  }
  return r;
}

// The local static runs read() on the first call only. An empty result is kept as well, so
// fontconfig is not asked again.
const Registry& registry() {
  static const Registry r = read();
  return r;
}

// Scans in id order, so when several fonts match, the lowest id wins.
template <typename Pred>
const Font* findFont(Pred pred) {
  for (const Font& f : registry().fonts)
    if (pred(f)) return &f;
  return nullptr;
}

}  // namespace

const std::vector<Font>& fonts() { return registry().fonts; }
const std::vector<Family>& families() { return registry().families; }

// Id 0 is no font, and testing for it first keeps id - 1 from wrapping.
const Font* fontByID(UInt32 id) {
  const auto& all = registry().fonts;
  return id >= 1 && id <= all.size() ? &all[id - 1] : nullptr;
}

// An installed font of that exact name comes before the alias table. The empty name is refused at
// once, since fonts without a PostScript name store an empty string and would match it.
const Font* fontByPostScriptName(std::string_view name) {
  if (name.empty()) return nullptr;
  if (const Font* f = findFont([&](const Font& f) { return f.postScriptName == name; })) return f;
  for (const FontAlias& alias : kFontAliases) {
    if (name != alias.name) continue;
    const std::string_view substitute = alias.substitute;
    if (const Font* f = findFont([&](const Font& f) { return f.postScriptName == substitute; })) return f;
    // insert().second is true only the first time the name goes in.
    if (gReportedAliases.insert(alias.name).second)
      std::fprintf(stderr, "graphics: the font %s stands for %s, which is not installed\n", alias.name,
                   alias.substitute);
    return nullptr;
  }
  return nullptr;
}

const Font* defaultFont() {
  if (const Font* f = findFont([](const Font& f) { return f.postScriptName == "DejaVuSans"; })) return f;
  return registry().fonts.empty() ? nullptr : &registry().fonts.front();
}

// Aliases are not consulted here. An empty name finds nothing, because read() gives each font at
// least its family name as full name.
const Font* fontByFullName(std::string_view name) {
  return findFont([&](const Font& f) { return f.fullName == name; });
}

const Family* familyByID(SInt16 id) {
  const auto& all = registry().families;
  return id >= 1 && static_cast<size_t>(id) <= all.size() ? &all[static_cast<size_t>(id) - 1] : nullptr;
}

const Family* familyNamed(std::string_view name) {
  for (const Family& f : registry().families)
    if (f.name == name) return &f;
  return nullptr;
}

// Faces can share the same bits: "Light" and "Regular" of normal width both have 0, and the one
// whose style name sorts first is returned.
const Font* fontInFamily(SInt16 family, SInt16 style) {
  return findFont([&](const Font& f) { return f.family == family && f.style == style; });
}

}  // namespace graphics::fonts
