// Fonts and their Type 42 subsets: HarfBuzz's subsetter makes the TrueType
// subset (glyph identifiers kept); our own writer wraps it as a Type 42
// program, reading the subset back through the checked sfnt reader first.
#include <hb-subset.h>

#include <charconv>
#include <cstdio>
#include <set>
#include <string>

#include "platform/graphics/ATSUnicode.h"
#include "platform/graphics/CGFont.h"
#include "platform/graphics/DataImpl.h"
#include "platform/graphics/FontFaces.h"
#include "platform/graphics/FontRegistry.h"

namespace fonts = graphics::fonts;

namespace {

// Makes font objects from a platform font reference or from a provider's bytes, and writes glyph
// subsets of them as PostScript programs. Either way the font points to a face whose parsed tables
// answer the queries for glyph count, units per em and outline kind. A subset request is checked
// first, then cut by HarfBuzz, parsed again, and written as text whose encoding, glyph dictionary
// and font bytes must agree on glyph numbers.
CFTypeID fontTypeID() {
  static CFTypeID id = cf::registerType("CGFont");
  return id;
}

// The longest string of the sfnts array, less its pad byte: PostScript
// strings hold at most 65535 bytes.
constexpr size_t kMaxSfntsString = 65534;

// The name goes unescaped into the program after a slash, so a space or delimiter in it would end
// the name early and turn the rest into other tokens.
bool isPostScriptName(const std::string& name) {
  if (name.empty() || name.size() > 127) return false;
  for (unsigned char c : name)
    if (c < 33 || c > 126 || std::string_view("()<>[]{}/%").find(char(c)) != std::string_view::npos) return false;
  return true;
}

// Numbers as PostScript reads them, whatever the process's locale.
std::string number(double v, int decimals) {
  char buffer[64];
  // Fixed notation avoids exponents; a value too long for the buffer comes out as "0".
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}
std::string number(long v) { return std::to_string(v); }

void hexString(std::string& out, std::span<const uint8_t> bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  out += '<';
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i && i % 32 == 0) out += '\n';
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  // With the pad, a string of 65534 data bytes reaches exactly the 65535 that PostScript allows.
  out += "00>\n";  // the pad byte every string of the array carries
}

// The sfnts array: strings that begin at table starts (and, within 'glyf',
// at glyph starts), each under the string limit. False when a table
// without such boundaries is too long for one string.
bool sfntsStrings(const fonts::Sfnt& sfnt, std::string& out) {
  // The set sorts the offsets and merges duplicates, such as those of empty glyphs, which start
  // where the next glyph starts.
  std::set<uint64_t> breaks;
  for (const auto& t : sfnt.tables) breaks.insert(t.offset);
  if (const auto* glyf = sfnt.find(fonts::tag("glyf")))
    for (uint32_t o : sfnt.glyphOffsets) breaks.insert(uint64_t(glyf->offset) + o);
  const uint64_t size = sfnt.data.size();
  breaks.insert(size);
  uint64_t start = 0;
  while (start < size) {
    uint64_t end = start;
    // Takes the furthest break within the limit. With breaks at 300, 40000, 70000 and 90000, the
    // first string covers 0 to 40000 because 70000 is too far, and the second 40000 to 90000.
    for (auto it = breaks.upper_bound(start); it != breaks.end() && *it - start <= kMaxSfntsString; ++it) end = *it;
    // No break was in reach, so going on would loop forever or cut inside a table or glyph.
    if (end == start) return false;
    hexString(out, sfnt.data.subspan(size_t(start), size_t(end - start)));
    start = end;
  }
  return true;
}

// Encoding and CharStrings both take their names from here, so glyph 36 is g36 in each and the
// lookup from one to the other succeeds.
std::string glyphName(CGGlyph g) { return g == 0 ? ".notdef" : "g" + std::to_string(g); }

}  // namespace

struct CGFont final : cf::Object {
  CGFont() : cf::Object(fontTypeID()) {}
  std::string describe() const override { return "<CGFont " + face->postScriptName + ">"; }
  // A registered font's face belongs to the registry; a face from data to
  // the font.
  const fonts::Face* face = nullptr;
  // Empty for a registered font; otherwise it keeps alive the object that face points to.
  std::unique_ptr<fonts::Face> owned;
};

namespace {

CGFont* asFont(CGFontRef f) { return cf::isType(f, fontTypeID()) ? f : nullptr; }

// Returns null so that a caller can report the reason and give up in one statement.
CFDataRef refuse(const char* why) {
  std::fprintf(stderr, "graphics: no PostScript subset: %s\n", why);
  return nullptr;
}

}  // namespace

extern "C" {

CFTypeID CGFontGetTypeID(void) { return fontTypeID(); }

CGFontRef CGFontCreateWithPlatformFont(void* platformFontReference) {
  if (!platformFontReference) return nullptr;
  const fonts::Face* face = fonts::faceForFont(*static_cast<const ATSFontRef*>(platformFontReference));
  if (!face) return nullptr;
  auto font = std::make_unique<CGFont>();
  font->face = face;
  return font.release();
}

CGFontRef CGFontCreateWithDataProvider(CGDataProviderRef provider) {
  std::vector<uint8_t> scratch;
  std::span<const uint8_t> bytes;
  if (!graphics::providerBytes(provider, scratch, bytes)) return nullptr;
  std::string why;
  // The face gets its own copy of the bytes, since it outlives this call and the local buffer.
  auto face = fonts::faceFromData(std::vector<uint8_t>(bytes.begin(), bytes.end()), 0, &why);
  if (!face) {
    std::fprintf(stderr, "graphics: the font data is not used: %s\n", why.c_str());
    return nullptr;
  }
  // The name the font gives itself ('name' ID 6), as HarfBuzz reads it.
  char name[128] = {0};
  // Passed in as the buffer's size and set by HarfBuzz to the name's length; the terminator takes
  // one byte, so a longer name is cut to 127.
  unsigned length = sizeof name;
  hb_ot_name_get_utf8(face->hbFace, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &length, name);
  face->postScriptName = name;
  auto font = std::make_unique<CGFont>();
  font->face = face.get();
  // Moving the pointer leaves the face at the same address, so the raw pointer set above stays
  // valid.
  font->owned = std::move(face);
  return font.release();
}

CGFontRef CGFontRetain(CGFontRef font) { return graphics::retainRef(font); }
void CGFontRelease(CGFontRef font) { graphics::releaseRef(font); }

CFStringRef CGFontCopyPostScriptName(CGFontRef font) {
  CGFont* f = asFont(font);
  return f && !f->face->postScriptName.empty() ? cf::createStringFromUTF8(f->face->postScriptName) : nullptr;
}

size_t CGFontGetNumberOfGlyphs(CGFontRef font) {
  CGFont* f = asFont(font);
  return f ? f->face->sfnt.numGlyphs : 0;
}

int CGFontGetUnitsPerEm(CGFontRef font) {
  CGFont* f = asFont(font);
  return f ? f->face->sfnt.unitsPerEm : 0;
}

bool CGFontCanCreatePostScriptSubset(CGFontRef font, CGFontPostScriptFormat format) {
  CGFont* f = asFont(font);
  // Type 42 wraps TrueType outlines, so a font with another outline kind is refused even when that
  // format is asked for.
  return f && format == kCGFontPostScriptFormatType42 && f->face->sfnt.trueTypeOutlines;
}

CFDataRef CGFontCreatePostScriptSubset(CGFontRef font, CFStringRef subsetName, CGFontPostScriptFormat format,
                                       const CGGlyph glyphs[], size_t count, const CGGlyph encoding[256]) {
  CGFont* f = asFont(font);
  if (!f) return refuse("no font");
  if (!CGFontCanCreatePostScriptSubset(font, format)) return refuse("the font cannot be written in that format");
  const std::string name = subsetName ? cf::stringToUTF8(subsetName) : std::string();
  if (!isPostScriptName(name)) return refuse("the subset's name is no PostScript name");
  if (count && !glyphs) return refuse("no glyphs");
  const fonts::Face& face = *f->face;
  // Starting with glyph 0 keeps the set from being empty, which the rbegin below relies on;
  // repeated glyphs merge.
  std::set<CGGlyph> wanted{0};
  for (size_t i = 0; i < count; ++i) wanted.insert(glyphs[i]);
  if (encoding)
    for (int i = 0; i < 256; ++i) wanted.insert(encoding[i]);
  // The set is ordered, so testing its largest member covers the rest: with 100 glyphs, 99 passes
  // and 100 is refused.
  if (*wanted.rbegin() >= face.sfnt.numGlyphs) return refuse("a glyph beyond the font's glyphs");

  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (!input) return refuse("out of memory");
  hb_set_t* set = hb_subset_input_glyph_set(input);
  for (CGGlyph g : wanted) hb_set_add(set, g);
  // Keeping the numbering lets CharStrings map each glyph to its old number. The second flag keeps
  // the outline of glyph 0, which the subsetter would otherwise empty.
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
  hb_face_t* subset = hb_subset_or_fail(face.hbFace, input);
  // Freed before the result is tested, so the failure path does not leak it.
  hb_subset_input_destroy(input);
  if (!subset) return refuse("the subsetter failed");
  hb_blob_t* blob = hb_face_reference_blob(subset);
  hb_face_destroy(subset);
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  // Copied because the blob owns this memory and is released next.
  std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + length);
  hb_blob_destroy(blob);

  // The subset is read back through the checks before it is written out.
  fonts::Sfnt sfnt;
  std::string why;
  if (!fonts::parseSfnt(bytes, 0, sfnt, &why) || !sfnt.trueTypeOutlines) {
    std::fprintf(stderr, "graphics: no PostScript subset: the subset does not check: %s\n", why.c_str());
    return nullptr;
  }
  const double em = sfnt.unitsPerEm;
  std::string ps;
  // Both versions are 16.16 fixed point: 0x00018000 is 98304 / 65536, written as 1.5000.
  ps += "%!PS-TrueTypeFont-" + number(sfnt.headVersion / 65536.0, 4) + "-" + number(sfnt.fontRevision / 65536.0, 4) +
        "\n";
  // Room for the eight entries defined below and the FID that definefont adds.
  ps += "11 dict begin\n";
  ps += "/FontName /" + name + " def\n";
  ps += "/FontType 42 def\n/PaintType 0 def\n/FontMatrix [1 0 0 1 0 0] def\n";
  // The font matrix is the identity, so the box is in ems: 1024 units of 2048 become 0.500000.
  ps += "/FontBBox [" + number(sfnt.xMin / em, 6) + " " + number(sfnt.yMin / em, 6) + " " + number(sfnt.xMax / em, 6) +
        " " + number(sfnt.yMax / em, 6) + "] def\n";
  // Every code starts as .notdef, so only nonzero entries need a line: encoding[65] = 36 gives
  // "dup 65 /g36 put".
  ps += "/Encoding 256 array\n0 1 255 { 1 index exch /.notdef put } for\n";
  if (encoding)
    for (int i = 0; i < 256; ++i)
      if (encoding[i]) ps += "dup " + number(long(i)) + " /" + glyphName(encoding[i]) + " put\n";
  ps += "readonly def\n";
  ps += "/CharStrings " + number(long(wanted.size())) + " dict dup begin\n";
  for (CGGlyph g : wanted) ps += "/" + glyphName(g) + " " + number(long(g)) + " def\n";
  ps += "end readonly def\n";
  ps += "/sfnts [\n";
  if (!sfntsStrings(sfnt, ps)) return refuse("a table of the subset is too long for a PostScript string");
  ps += "] def\n";
  // FontName is looked up while the dictionary is still open, leaving the key below it for
  // definefont; pop drops the font that definefont returns.
  ps += "FontName currentdict end definefont pop\n";
  return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(ps.data()), CFIndex(ps.size()));
}

}  // extern "C"
