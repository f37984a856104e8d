// Font faces: the checked sfnt reader and the faces of the fonts.
//
// Process-wide state (main thread only):
//   gFreeType  the FreeType library, made on first use and kept for the
//              process (cairo may hold faces of it until the end).
//   gFaces     the face of each registered font asked for so far (nullptr
//              for one that failed, reported once), kept for the process.
#include "platform/graphics/FontFaces.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <map>

#include "platform/graphics/FontRegistry.h"

namespace graphics::fonts {
namespace {

// Turns a registered font's file into one face that text layout, drawing and subsetting can share.
// The bytes are read, the table directory and the fields used here are checked against their
// length, then HarfBuzz objects are laid over them and, for registered fonts, a FreeType face
// wrapped in a cairo one. Nothing copies the bytes: the parsed tables, HarfBuzz and FreeType all
// point into one shared buffer, so that buffer must outlive them. Results are remembered by font
// id, failures included, so a bad file is opened and reported once.
FT_Library gFreeType = nullptr;
std::map<UInt32, std::unique_ptr<Face>> gFaces;

uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Returns false so that a check can end with "return fail(...)"; why may be null when the caller
// wants no reason.
bool fail(std::string* why, const char* reason) {
  if (why) *why = reason;
  return false;
}

}  // namespace

// What cairo's font face keeps alive: the FreeType face and the bytes it
// reads from; freed when cairo lets the face go.
struct FtHolder {
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  FT_Face face = nullptr;
  // The body runs before the members are destroyed, so FreeType closes the face while its bytes
  // still exist.
  ~FtHolder() {
    if (face) FT_Done_Face(face);
  }
};

const Sfnt::Table* Sfnt::find(uint32_t t) const {
  for (const Table& table : tables)
    if (table.tag == t) return &table;
  return nullptr;
}

// A missing table and one of length zero both give an empty span; call find() where the difference
// matters.
std::span<const uint8_t> Sfnt::table(uint32_t t) const {
  const Table* found = find(t);
  return found ? data.subspan(found->offset, found->length) : std::span<const uint8_t>{};
}

// Each check covers the reads after it, so keep their order. out borrows data, which the caller
// must keep alive, and after a failure it holds whatever had been filled in by then.
bool parseSfnt(std::span<const uint8_t> data, int faceIndex, Sfnt& out, std::string* why) {
  out = Sfnt{};
  out.data = data;
  const size_t size = data.size();
  const uint8_t* d = data.data();
  if (size < 12) return fail(why, "too short for a font");
  uint64_t dir = 0;
  if (be32(d) == tag("ttcf")) {
    // The count is widened to 64 bits before the multiplication: 0x40000000 faces times 4 would
    // wrap to 0 in 32 bits and pass the size check.
    const uint32_t count = be32(d + 8);
    if (faceIndex < 0 || uint32_t(faceIndex) >= count || 12 + 4 * uint64_t(count) > size)
      return fail(why, "no such face in the collection");
    dir = be32(d + 12 + 4 * size_t(faceIndex));
    if (dir + 12 > size) return fail(why, "face directory beyond the data");
  } else if (faceIndex != 0) {
    return fail(why, "no such face in the file");
  }
  out.version = be32(d + dir);
  if (out.version != 0x00010000 && out.version != tag("true") && out.version != tag("OTTO"))
    return fail(why, "not a TrueType or OpenType font");
  const uint16_t numTables = be16(d + dir + 4);
  if (numTables == 0 || dir + 12 + 16 * uint64_t(numTables) > size) return fail(why, "table directory beyond the data");
  for (uint16_t i = 0; i < numTables; ++i) {
    const uint8_t* rec = d + dir + 12 + 16 * size_t(i);
    // A directory record is 16 bytes: tag, checksum, offset, length. The checksum at rec + 4 is
    // not verified.
    Sfnt::Table t{be32(rec), be32(rec + 8), be32(rec + 12)};
    if (uint64_t(t.offset) + t.length > size) return fail(why, "a table lies beyond the data");
    // The first record of a tag wins. A repeated one is dropped, though its range has been checked
    // too.
    if (!out.find(t.tag)) out.tables.push_back(t);
  }

  const auto head = out.table(tag("head"));
  const auto maxp = out.table(tag("maxp"));
  const auto hhea = out.table(tag("hhea"));
  const auto hmtx = out.table(tag("hmtx"));
  // Of 'cmap' only the presence is checked here; an empty 'hmtx' gets past this line but fails the
  // size check below.
  if (head.empty() || maxp.empty() || hhea.empty() || !out.find(tag("hmtx")) || !out.find(tag("cmap")))
    return fail(why, "a required table (head, maxp, hhea, hmtx, cmap) is missing");
  if (head.size() < 54 || be32(head.data() + 12) != 0x5F0F3CF5) return fail(why, "bad 'head' table");
  out.headVersion = be32(head.data());
  out.fontRevision = be32(head.data() + 4);
  out.unitsPerEm = be16(head.data() + 18);
  if (out.unitsPerEm < 16 || out.unitsPerEm > 16384) return fail(why, "unitsPerEm out of range");
  out.xMin = int16_t(be16(head.data() + 36));
  out.yMin = int16_t(be16(head.data() + 38));
  out.xMax = int16_t(be16(head.data() + 40));
  out.yMax = int16_t(be16(head.data() + 42));
  out.indexToLocFormat = int16_t(be16(head.data() + 50));
  if (maxp.size() < 6) return fail(why, "bad 'maxp' table");
  out.numGlyphs = be16(maxp.data() + 4);
  if (out.numGlyphs == 0) return fail(why, "no glyphs");
  if (hhea.size() < 36) return fail(why, "bad 'hhea' table");
  // The first hMetrics glyphs have 4 bytes each (advance and bearing), the rest a 2-byte bearing:
  // 10 glyphs with 3 full metrics need 4 * 3 + 2 * 7 = 26 bytes.
  const uint16_t hMetrics = be16(hhea.data() + 34);
  if (hMetrics == 0 || hMetrics > out.numGlyphs ||
      4 * uint64_t(hMetrics) + 2 * uint64_t(out.numGlyphs - hMetrics) > hmtx.size())
    return fail(why, "'hmtx' does not hold the glyph count's metrics");

  const bool hasGlyf = out.find(tag("glyf")) != nullptr, hasLoca = out.find(tag("loca")) != nullptr;
  if (hasGlyf != hasLoca) return fail(why, "'glyf' without 'loca' or the other way");
  if (hasGlyf) {
    const auto loca = out.table(tag("loca"));
    const uint64_t glyfLength = out.find(tag("glyf"))->length;
    if (out.indexToLocFormat != 0 && out.indexToLocFormat != 1) return fail(why, "bad indexToLocFormat");
    const size_t entry = out.indexToLocFormat == 0 ? 2 : 4;
    if ((uint64_t(out.numGlyphs) + 1) * entry > loca.size()) return fail(why, "'loca' shorter than the glyph count");
    // Glyph i occupies the bytes from entry i up to entry i + 1, hence one entry more than there
    // are glyphs.
    out.glyphOffsets.resize(size_t(out.numGlyphs) + 1);
    for (size_t i = 0; i <= out.numGlyphs; ++i) {
      // The short format stores half the offset, so an entry of 0x0123 means byte 0x0246. Equal
      // neighbours are accepted and mean a glyph without an outline.
      const uint32_t at = entry == 2 ? uint32_t(be16(loca.data() + 2 * i)) * 2 : be32(loca.data() + 4 * i);
      if (at > glyfLength || (i > 0 && at < out.glyphOffsets[i - 1])) return fail(why, "'loca' offsets out of order");
      out.glyphOffsets[i] = at;
    }
    out.trueTypeOutlines = true;
  } else if (out.version != tag("OTTO") || (!out.find(tag("CFF ")) && !out.find(tag("CFF2")))) {
    return fail(why, "no outlines");
  }
  return true;
}

// The bytes member goes only after this body, so HarfBuzz's objects never outlast the data they
// read. The cairo face may live on elsewhere, which is why its FtHolder has its own share of the
// bytes.
Face::~Face() {
  if (hbFont) hb_font_destroy(hbFont);
  if (hbFace) hb_face_destroy(hbFace);
  if (cairo) cairo_font_face_destroy(cairo);
}

std::unique_ptr<Face> faceFromData(std::vector<uint8_t> data, int faceIndex, std::string* why) {
  auto face = std::make_unique<Face>();
  // The bytes move to their final place before parsing, because sfnt keeps a span into them.
  face->bytes = std::make_shared<const std::vector<uint8_t>>(std::move(data));
  face->faceIndex = faceIndex;
  if (!parseSfnt(*face->bytes, faceIndex, face->sfnt, why)) return nullptr;
  // HarfBuzz takes the length as an unsigned int; a larger size would be cut short in the cast
  // below.
  if (face->bytes->size() > UINT32_MAX) {
    if (why) *why = "too large";
    return nullptr;
  }
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(face->bytes->data()),
                                   unsigned(face->bytes->size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  face->hbFace = hb_face_create(blob, unsigned(faceIndex));
  // The HarfBuzz face holds its own reference to the blob, so this one can go.
  hb_blob_destroy(blob);
  face->hbFont = hb_font_create(face->hbFace);
  const int upem = face->sfnt.unitsPerEm;
  hb_font_set_scale(face->hbFont, upem, upem);
  hb_font_extents_t extents{};
  if (hb_font_get_h_extents(face->hbFont, &extents)) {
    face->ascent = double(extents.ascender) / upem;
    // HarfBuzz gives the descender as negative below the baseline: -200 at 1000 units per em
    // becomes a descent of 0.2. Without extents all three values stay 0.
    face->descent = -double(extents.descender) / upem;
    face->lineGap = double(extents.line_gap) / upem;
  }
  return face;
}

const Face* faceForFont(UInt32 fontID) {
  auto known = gFaces.find(fontID);
  if (known != gFaces.end()) return known->second.get();
  // The empty slot is entered before anything can fail, so each early return leaves a nullptr that
  // the lookup above finds next time. References into a std::map stay valid when other fonts are
  // added.
  std::unique_ptr<Face>& slot = gFaces[fontID];
  const Font* font = fontByID(fontID);
  if (!font) return nullptr;
  std::vector<uint8_t> bytes;
  // This text stands when readFile fails; faceFromData replaces it with its own reason.
  std::string why = "cannot be read";
  if (readFile(font->file, bytes)) slot = faceFromData(std::move(bytes), font->faceIndex, &why);
  if (!slot) {
    std::fprintf(stderr, "graphics: the font %s (%s) is not used: %s\n", font->postScriptName.c_str(),
                 font->file.c_str(), why.c_str());
    return nullptr;
  }
  slot->postScriptName = font->postScriptName;
  if (!gFreeType && FT_Init_FreeType(&gFreeType) != 0) gFreeType = nullptr;
  auto holder = std::make_unique<FtHolder>();
  holder->bytes = slot->bytes;
  if (gFreeType && FT_New_Memory_Face(gFreeType, holder->bytes->data(), FT_Long(holder->bytes->size()),
                                      FT_Long(font->faceIndex), &holder->face) == 0) {
    cairo_font_face_t* cairo = cairo_ft_font_face_create_for_ft_face(holder->face, FT_LOAD_NO_HINTING);
    // cairo identifies user data by the key's address, so the key must be static.
    static const cairo_user_data_key_t kHolderKey{};
    if (cairo_font_face_status(cairo) == CAIRO_STATUS_SUCCESS &&
        cairo_font_face_set_user_data(cairo, &kHolderKey, holder.get(), [](void* p) {
          std::unique_ptr<FtHolder> gone(static_cast<FtHolder*>(p));
        }) == CAIRO_STATUS_SUCCESS) {
      // From here cairo owns the holder and frees it through the callback. On the other path the
      // cairo face is dropped first and the holder falls at the end of the function.
      holder.release();
      slot->cairo = cairo;
    } else {
      cairo_font_face_destroy(cairo);
    }
  }
  if (!slot->cairo) {
    std::fprintf(stderr, "graphics: the font %s cannot be drawn (FreeType does not open %s)\n",
                 font->postScriptName.c_str(), font->file.c_str());
    // This empties the slot but keeps the map entry, so the font is not tried again.
    slot.reset();
    return nullptr;
  }
  return slot.get();
}

}  // namespace graphics::fonts
