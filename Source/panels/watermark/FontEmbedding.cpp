// Font embedding for text watermarks: the whole-font Type 42 converter, the
// subset path and the embedding of a library watermark's font.
#include "panels/watermark/FontEmbedding.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "panels/watermark/WatermarkData.h"
#include "panels/watermark/WatermarkLibrary.h"
#include "platform/graphics.h"
#include "platform/ui.h"
#include "services/SystemFacts.h"
#include "services/UTF8Text.h"

// PostScript's StandardEncoding, by character code.
const char* const StandardEncodings[256] = {
    // 0 to 31
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef",
    // 32 to 63
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright", "parenleft",
    "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero", "one", "two", "three", "four",
    "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question",
    // 64 to 95
    "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore",
    // 96 to 127
    "quoteleft", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t",
    "u", "v", "w", "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", ".notdef",
    // 128 to 159
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef",
    // 160 to 191
    ".notdef", "exclamdown", "cent", "sterling", "fraction", "yen", "florin", "section", "currency", "quotesingle",
    "quotedblleft", "guillemotleft", "guilsinglleft", "guilsinglright", "fi", "fl", ".notdef", "endash", "dagger",
    "daggerdbl", "periodcentered", ".notdef", "paragraph", "bullet", "quotesinglbase", "quotedblbase",
    "quotedblright", "guillemotright", "ellipsis", "perthousand", ".notdef", "questiondown",
    // 192 to 223
    ".notdef", "grave", "acute", "circumflex", "tilde", "macron", "breve", "dotaccent", "dieresis", ".notdef", "ring",
    "cedilla", ".notdef", "hungarumlaut", "ogonek", "caron", "emdash", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef",
    // 224 to 255
    ".notdef", "AE", ".notdef", "ordfeminine", ".notdef", ".notdef", ".notdef", ".notdef", "Lslash", "Oslash", "OE",
    "ordmasculine", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", "ae", ".notdef", ".notdef", ".notdef",
    "dotlessi", ".notdef", ".notdef", "lslash", "oslash", "oe", "germandbls", ".notdef", ".notdef", ".notdef",
    ".notdef",
};

// The standard Macintosh glyph order, by 'post' name index, with the names
// this converter has always written at 2, 151, 159, 168, 172, 210, 218,
// 250 and 257.
const char* const macGlyphEncoding[258] = {
    // 0 to 35
    ".notdef", ".null", "CR", "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand",
    "quotesingle", "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero", "one",
    "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less", "equal", "greater",
    "question", "at",
    // 36 to 97
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore", "grave", "a", "b", "c",
    "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "braceleft", "bar", "braceright", "asciitilde",
    // 98 to 129
    "Adieresis", "Aring", "Ccedilla", "Eacute", "Ntilde", "Odieresis", "Udieresis", "aacute", "agrave",
    "acircumflex", "adieresis", "atilde", "aring", "ccedilla", "eacute", "egrave", "ecircumflex", "edieresis",
    "iacute", "igrave", "icircumflex", "idieresis", "ntilde", "oacute", "ograve", "ocircumflex", "odieresis",
    "otilde", "uacute", "ugrave", "ucircumflex", "udieresis",
    // 130 to 161
    "dagger", "degree", "cent", "sterling", "section", "bullet", "paragraph", "germandbls", "registered",
    "copyright", "trademark", "acute", "dieresis", "notequal", "AE", "Oslash", "infinity", "plusminus", "lessequal",
    "greaterequal", "yen", "mu1", "partialdiff", "summation", "product", "pi", "integral", "ordfeminine",
    "ordmasculine", "Ohm", "ae", "oslash",
    // 162 to 193
    "questiondown", "exclamdown", "logicalnot", "radical", "florin", "approxequal", "increment", "guillemotleft",
    "guillemotright", "ellipsis", "nbspace", "Agrave", "Atilde", "Otilde", "OE", "oe", "endash", "emdash",
    "quotedblleft", "quotedblright", "quoteleft", "quoteright", "divide", "lozenge", "ydieresis", "Ydieresis",
    "fraction", "currency", "guilsinglleft", "guilsinglright", "fi", "fl",
    // 194 to 225
    "daggerdbl", "periodcentered", "quotesinglbase", "quotedblbase", "perthousand", "Acircumflex", "Ecircumflex",
    "Aacute", "Edieresis", "Egrave", "Iacute", "Icircumflex", "Idieresis", "Igrave", "Oacute", "Ocircumflex",
    "applelogo", "Ograve", "Uacute", "Ucircumflex", "Ugrave", "dotlessi", "circumflex", "tilde", "overscore",
    "breve", "dotaccent", "ring", "cedilla", "hungarumlaut", "ogonek", "caron",
    // 226 to 257
    "Lslash", "lslash", "Scaron", "scaron", "Zcaron", "zcaron", "brokenbar", "Eth", "eth", "Yacute", "yacute",
    "Thorn", "thorn", "minus", "multiply", "onesuperior", "twosuperior", "threesuperior", "onehalf", "onequarter",
    "threequarters", "franc", "Gbreve", "gbreve", "Idot", "Scedilla", "scedilla", "Cacute", "cacute", "Ccaron",
    "ccaron", "dmacron",
};

namespace {

// The longest string of the sfnts array, less its pad byte: PostScript
// strings hold at most 65535 bytes.
constexpr uint64_t kMaxSfntsString = 65534;

// Packs four characters with the first in the highest byte, the order u32 reads from the font, so
// the two compare directly: "maxp" gives 0x6D617870. The [5] parameter takes a literal of exactly
// four characters and its terminator; a shorter or longer one does not compile.
constexpr UInt32 tag(const char (&s)[5]) {
  return (UInt32(UInt8(s[0])) << 24) | (UInt32(UInt8(s[1])) << 16) | (UInt32(UInt8(s[2])) << 8) | UInt32(UInt8(s[3]));
}

// A table's bytes; every read is checked against them, a read beyond them
// answering false.
struct Bytes {
  // A view only: the bytes belong to the CFData it was made from, which must outlive it. A
  // default-made Bytes has a null data(), which the converter uses to tell a missing table from an
  // empty one.
  std::span<const UInt8> d;
  // Subtracts instead of adding offset and count, so that huge values taken from the font cannot
  // wrap round. With 100 bytes, has(96, 4) holds and has(98, 4) does not; has(100, 0) holds.
  bool has(uint64_t offset, uint64_t count) const { return offset <= d.size() && count <= d.size() - offset; }
  // Big-endian, as sfnt data is. Neither u16 nor u32 tests the range itself: the caller must have
  // asked has() for the bytes first.
  UInt16 u16(uint64_t o) const { return UInt16((d[o] << 8) | d[o + 1]); }
  UInt32 u32(uint64_t o) const {
    return (UInt32(d[o]) << 24) | (UInt32(d[o + 1]) << 16) | (UInt32(d[o + 2]) << 8) | UInt32(d[o + 3]);
  }
};

// Names are written into the program straight after a slash, so a blank, a control character or a
// PostScript delimiter in one would end it early and leave the rest to be read as other tokens. An
// empty name is refused too, which is how postGlyphNames marks a glyph without a usable name.
bool isPostScriptName(std::string_view name) {
  if (name.empty() || name.size() > 127) return false;
  for (unsigned char c : name)
    if (c < 33 || c > 126 || std::string_view("()<>[]{}/%").find(char(c)) != std::string_view::npos) return false;
  return true;
}

// Text that cannot be converted comes back empty; convertTTFtoPS42 then refuses it, since
// isPostScriptName accepts no empty name.
std::string utf8(CFStringRef s) { return UTF8Text(s).value_or(std::string()); }

// "%.<decimals>f" in the C locale, whatever the process's locale is.
std::string fixed(double v, int decimals) {
  // Ample for the callers here: their values lie within ±32768 and have at most 6 decimals, so 13
  // characters at the longest. A caller with much larger numbers would have to look at this size
  // again.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

// Returns false so that a failing check can log its reason and leave the function in one
// statement.
Boolean refuse(const char* why) {
  std::fprintf(stderr, "DEBUG: %s\n", why);
  return false;
}

// The table directory of an sfnt: every record's table, each checked to
// lie within the data. False when the directory or a table does not.
struct Table {
  // The offset counts from the start of the font, not from the end of the directory.
  UInt32 tag, offset, length;
};
// The font starts with a 12-byte header holding the table count at offset 4, followed by records
// of 16 bytes: tag, checksum, offset, length. The checksum at offset 4 of a record is passed over.
// With 2 tables the records fill bytes 12 to 43. After a false return the vector may hold the
// tables read so far.
bool readDirectory(Bytes font, std::vector<Table>& tables) {
  tables.clear();
  if (!font.has(0, 12)) return false;
  const UInt16 count = font.u16(4);
  if (!font.has(12, uint64_t(count) * 16)) return false;
  for (UInt16 i = 0; i < count; ++i) {
    const uint64_t r = 12 + uint64_t(i) * 16;
    const Table t{font.u32(r), font.u32(r + 8), font.u32(r + 12)};
    if (!font.has(t.offset, t.length)) return false;
    tables.push_back(t);
  }
  return true;
}

// The glyph names of a 'post' table of format 2.0, one per glyph; a name
// that is no PostScript name is left empty (the glyph is then unnamed).
// False when the table does not hold what it claims.
bool postGlyphNames(Bytes post, UInt16 numGlyphs, std::vector<std::string>& names) {
  // The name indices start at 34, after the 32-byte header and the glyph count, and take two bytes
  // per glyph. This one test covers the index reads in the loop further down.
  if (!post.has(0, 34 + uint64_t(numGlyphs) * 2)) return false;
  std::vector<std::string_view> strings;
  // The font's own names follow the indices as length-prefixed strings. Collecting stops at the
  // first one that would run past the table; that matters only if a glyph refers to it, and then
  // the index lookup below fails. A string of length 0 still takes up a place, or the later ones
  // would shift.
  for (uint64_t at = 34 + uint64_t(numGlyphs) * 2; post.has(at, 1) && post.has(at + 1, post.d[at]);
       at += 1 + post.d[at])
    strings.emplace_back(reinterpret_cast<const char*>(post.d.data() + at + 1), post.d[at]);
  names.assign(numGlyphs, std::string());
  for (UInt16 i = 0; i < numGlyphs; ++i) {
    // Indices below 258 pick a standard name, higher ones a string of the table: 257 is "dmacron",
    // 258 the first string and 260 the third.
    const UInt16 index = post.u16(34 + uint64_t(i) * 2);
    std::string_view name;
    if (index < 258)
      name = macGlyphEncoding[index];
    else if (size_t(index - 258) < strings.size())
      name = strings[index - 258];
    else
      return false;
    // Copied, because the views in strings point into the font data while the names are handed to
    // the caller.
    if (isPostScriptName(name)) names[i] = std::string(name);
  }
  return true;
}

// Appends one string of the sfnts array: its bytes in hexadecimal and the
// pad byte. A line ends after each byte whose position (its offset in the
// font plus two per string already written) leaves 29 when divided by 30.
void hexString(std::string& out, Bytes font, uint64_t start, uint64_t end, uint64_t stringsWritten) {
  // Line ends are allowed inside a hexadecimal string, as PostScript skips white space there. In
  // the first string a line ends after offset 29; with one string written, its two pad digits
  // shift the count and the break falls after an offset such as 57, since 57 + 2 = 59.
  static const char kHex[] = "0123456789ABCDEF";
  out += '<';
  for (uint64_t o = start; o < end; ++o) {
    out += kHex[font.d[o] >> 4];
    out += kHex[font.d[o] & 15];
    if ((o + 2 * stringsWritten) % 30 == 29) out += '\n';
  }
  // The pad byte is why a string may carry at most kMaxSfntsString font bytes: 65534 and the pad
  // make the full 65535.
  out += "00>\n";
}

}  // namespace

// Finds a table by walking the directory; the first record with the tag decides. The result points
// into fontData and is good only while that data lives unchanged. Missing font, broken directory,
// absent table and table outside the data all give null with a length of 0. Only the wanted
// table's range is checked, so readDirectory is still needed before all the offsets are used.
const UInt8* find_table(UInt32 wanted, CFDataRef fontData, UInt32* length) {
  if (length) *length = 0;
  if (!fontData) return nullptr;
  const Bytes font{{CFDataGetBytePtr(fontData), size_t(CFDataGetLength(fontData))}};
  if (!font.has(0, 12)) return nullptr;
  const UInt16 count = font.u16(4);
  if (!font.has(12, uint64_t(count) * 16)) return nullptr;
  for (UInt16 i = 0; i < count; ++i) {
    const uint64_t r = 12 + uint64_t(i) * 16;
    if (font.u32(r) != wanted) continue;
    const UInt32 offset = font.u32(r + 8), size = font.u32(r + 12);
    // An absent table and one that lies outside the data look the same to the caller.
    if (!font.has(offset, size)) return nullptr;
    if (length) *length = size;
    return font.d.data() + offset;
  }
  return nullptr;
}

// Writes the whole font as a Type 42 program: it checks the tables, builds the encoding, chooses
// where the font data may be cut into strings, then assembles the text in memory. Nothing is
// appended to out until the last step, so a refusal leaves it as it was.
Boolean convertTTFtoPS42(CFDataRef fontData, CFStringRef fontName, CFMutableDataRef out) {
  if (!fontData || !out) return refuse("TrueType font not converted - no font data");
  const Bytes font{{CFDataGetBytePtr(fontData), size_t(CFDataGetLength(fontData))}};
  auto table = [&](UInt32 t) {
    UInt32 length = 0;
    const UInt8* start = find_table(t, fontData, &length);
    return start ? Bytes{{start, length}} : Bytes{};
  };
  const Bytes maxp = table(tag("maxp")), head = table(tag("head")), post = table(tag("post")),
              name = table(tag("name")), loca = table(tag("loca")), glyf = table(tag("glyf"));
  if (!maxp.d.data() || !head.d.data() || !post.d.data() || !name.d.data() || !loca.d.data() || !glyf.d.data()) {
    std::fprintf(stderr, "DEBUG: Malformed TrueType file - missing vital table.\n");
    return false;
  }
  // These lengths cover the fixed offsets read below, up to head's 16-bit value at 50 and post's
  // 32-bit value at 20. The reads from loca depend on the glyph count and are checked where they
  // are made.
  if (!maxp.has(0, 6) || !head.has(0, 54) || !post.has(0, 32) || !name.has(0, 2))
    return refuse("Malformed TrueType file - a vital table is too short");
  const UInt16 numGlyphs = maxp.u16(4);
  if (head.u32(12) != 0x5F0F3CF5) {
    std::fprintf(stderr, "DEBUG: Malformed TrueType file - Bad magic number\n");
    return false;
  }
  // Divisor of the bounding box values further down, hence the test for 0.
  const UInt16 unitsPerEm = head.u16(18);
  if (unitsPerEm == 0) return refuse("Malformed TrueType file - unitsPerEm is 0");
  const std::string psName = utf8(fontName);
  if (!isPostScriptName(psName)) return refuse("TrueType font not converted - the font name is no PostScript name");

  // Only a post table of format 2.0 gives the glyphs names here. With another format names stays
  // empty and the encoding remains plain StandardEncoding.
  const bool named = post.u32(0) == 0x00020000;
  std::vector<std::string> names;
  if (named) {
    // The length is tested first, because the 32 bytes checked earlier do not include the count at
    // offset 32. Equal counts make names exactly numGlyphs long, which the CharStrings loop relies
    // on.
    if (!post.has(0, 34) || post.u16(32) != numGlyphs)
      return refuse("Malformed TrueType file - 'post' and 'maxp' count different glyphs");
    if (!postGlyphNames(post, numGlyphs, names)) return refuse("Malformed TrueType file - bad 'post' glyph names");
  }
  if (name.u16(0) != 0) return refuse("TrueType font not converted - its 'name' table is not of format 0");

  // The encoding: StandardEncoding, with names no glyph has replaced by
  // glyph 0's, then each glyph not yet encoded given the first free code
  // from 32 on.
  std::vector<std::string> encoding(StandardEncodings, StandardEncodings + 256);
  // For a font with the glyphs .notdef, A and alpha, code 65 keeps A and the other codes turn to
  // .notdef. The second pass then gives alpha code 32, which is free because the font has no space
  // glyph; a further glyph would get 33.
  if (named) {
    const std::set<std::string> glyphNames(names.begin(), names.end());
    const std::string notdef = names.empty() || names[0].empty() ? ".notdef" : names[0];
    for (std::string& e : encoding)
      if (!glyphNames.count(e)) e = notdef;
    std::set<std::string> encoded(encoding.begin(), encoding.end());
    int nextFree = 32;
    for (const std::string& n : names) {
      // Skips unnamed glyphs and names that already have a code. As each placed name joins the
      // set, a name shared by two glyphs takes one code only.
      if (n.empty() || encoded.count(n)) continue;
      while (nextFree < 256 && encoding[size_t(nextFree)] != ".notdef") ++nextFree;
      // With all codes up to 255 taken, the remaining glyphs stay unencoded, but they still get
      // their CharStrings entries and can be reached by name.
      if (nextFree == 256) break;
      encoding[size_t(nextFree)] = n;
      encoded.insert(n);
    }
  }

  // Break points of the sfnts strings: every table's start, and each
  // glyph's start at a location that is a multiple of 4.
  std::vector<Table> tables;
  // The break points must not lie beyond the font's end, and find_table checked only the tables
  // asked for, so the whole directory is checked here.
  if (!readDirectory(font, tables)) return refuse("Malformed TrueType file - a table lies outside the file");
  // Ordered and without duplicates: the splitting loop walks it upward from the present position.
  std::set<uint64_t> breaks;
  for (const Table& t : tables) breaks.insert(t.offset);
  // Both pointers lie in the same font data, so their difference is the table's offset in the
  // font, to which the glyph locations are added.
  const uint64_t glyfOffset = uint64_t(glyf.d.data() - font.d.data());
  const int16_t locFormat = int16_t(head.u16(50));
  if (locFormat == 0 || locFormat == 1) {
    // Format 0 stores each location halved in 16 bits, format 1 stores it whole in 32 bits: a
    // short entry of 100 means byte 200 of glyf.
    const uint64_t entry = locFormat == 0 ? 2 : 4;
    if (!loca.has(0, uint64_t(numGlyphs) * entry)) return refuse("Malformed TrueType file - 'loca' is too short");
    for (UInt16 i = 0; i < numGlyphs; ++i) {
      const uint64_t location = locFormat == 0 ? uint64_t(loca.u16(i * entry)) * 2 : loca.u32(i * entry);
      // A location equal to the table's size passes, as an empty glyph at the end has one.
      // Anything greater could put a break point past the font's end.
      if (location > glyf.d.size()) return refuse("Malformed TrueType file - a 'loca' entry lies outside 'glyf'");
      if (location % 4 == 0) breaks.insert(glyfOffset + location);
    }
  } else {
    // With an unknown location format no glyph starts are known, so a long glyf table may offer no
    // cut within reach and the conversion is then refused below.
    breaks.insert(glyfOffset);
  }
  // Lets the last string end exactly at the font's end, which is also what stops the splitting
  // loop.
  breaks.insert(font.d.size());

  std::string ps;
  // Reads the value as signed 16.16 fixed point: 0x00010000 gives 1.0000 and 0x00018000 gives
  // 1.5000.
  const auto fixed1616 = [&](UInt32 v) { return fixed(int32_t(v) / 65536.0, 4); };
  ps += "%!PS-TrueTypeFont-" + fixed1616(head.u32(0)) + "-" + fixed1616(head.u32(4)) + "\n";
  // The comment is left out when the font states no maximum memory, given as 0.
  if (post.u32(20) != 0)
    ps += "%%VMUsage: " + std::to_string(post.u32(16)) + " " + std::to_string(post.u32(20)) + "\n";
  ps += "11 dict begin\n";
  ps += "/FontName /" + psName + " def\n";
  ps += "/Encoding 256 array\n";
  for (int code = 0; code < 256; ++code) ps += "dup " + std::to_string(code) + " /" + encoding[size_t(code)] + " put\n";
  ps += "readonly def\n";
  ps += "/PaintType 0 def\n";
  ps += "/FontMatrix [1 0 0 1 0 0] def\n";
  // Scales a signed font unit value to the em, since the FontMatrix written above is the identity.
  // The quotient is first cut to 16.16 precision, so 333 at 1000 units per em becomes 21823 /
  // 65536 and is written as 0.332993, not 0.333000.
  const auto perEm = [&](uint64_t at) {
    const int64_t quotient = int64_t(int16_t(head.u16(at))) * 65536 / unitsPerEm;
    return fixed(double(quotient) / 65536.0, 6);
  };
  ps += "/FontBBox [" + perEm(36) + " " + perEm(38) + " " + perEm(40) + " " + perEm(42) + "] def\n";
  ps += "/FontType 42 def\n";
  ps += "/FontInfo 8 dict dup begin\n";
  ps += "end readonly def\n";
  ps += "/sfnts [\n";
  uint64_t written = 0;
  // Each string runs to the farthest break point within the limit. With breaks at 30000, 60000 and
  // 70000, the first string holds bytes 0 to 59999 and the next begins at 60000.
  for (uint64_t start = 0; start < font.d.size(); ++written) {
    uint64_t end = start;
    for (auto it = breaks.upper_bound(start); it != breaks.end() && *it - start <= kMaxSfntsString; ++it) end = *it;
    // No break point within reach leaves end where it was. Going on would loop forever, and
    // cutting elsewhere would split a table or glyph at a place not meant for it.
    if (end == start)
      return refuse("TrueType font not converted - no table or glyph starts within a PostScript string's length");
    hexString(ps, font, start, end, written);
    start = end;
  }
  ps += "] def\n";
  ps += "/CharStrings " + std::to_string(numGlyphs) + " dict dup begin\n";
  if (named) {
    // Glyph 0 is entered as .notdef whatever its own name, so the loop starts at 1. If two later
    // glyphs share a name, the one with the higher number stands, as def replaces the earlier
    // entry.
    ps += "/.notdef 0 def\n";
    for (UInt16 i = 1; i < numGlyphs; ++i)
      if (!names[i].empty()) ps += "/" + names[i] + " " + std::to_string(i) + " def\n";
  }
  ps += "end readonly def\n";
  ps += "FontName currentdict end definefont pop\n";
  CFDataAppendBytes(out, reinterpret_cast<const UInt8*>(ps.data()), CFIndex(ps.size()));
  return true;
}

// Makes the font program by one of two ways: before 10.4 the whole font file goes through
// convertTTFtoPS42 and both glyph lists are ignored; from 10.4 on Core Graphics makes a subset. On
// success the caller owns both the data and *programName and must release them; on failure the
// result and, if given, *programName are null.
CFDataRef CreateWatermarkFontProgram(CFStringRef postScriptName, const std::vector<UInt16>& textGlyphs,
                                     const std::vector<UInt16>& otherGlyphs, CFStringRef* programName) {
  if (programName) *programName = nullptr;
  if (!postScriptName || !programName) return nullptr;
  const ATSFontRef ref = ATSFontFindFromPostScriptName(postScriptName, kATSOptionFlagsDefault);
  if (ref == kInvalidFont) {
    std::fprintf(stderr, "DEBUG: no font named %s to embed\n", utf8(postScriptName).c_str());
    return nullptr;
  }

  if (!RunningOn104OrLater()) {
    // The font's file, read whole (only a regular file is read). A file
    // here has no resource fork to fall back on.
    FSSpec file{};
    CFDataRef data = nullptr;
    if (FMGetFontContainer(FMGetFontFromATSFontRef(ref), &file) == noErr) {
      CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(file.path),
                                                             CFIndex(std::strlen(file.path)), false);
      CGDataProviderRef provider = url ? CGDataProviderCreateWithURL(url) : nullptr;
      data = provider ? CGDataProviderCopyData(provider) : nullptr;
      // CGDataProviderRelease accepts null, while CFRelease does not, hence the test on the url
      // alone.
      CGDataProviderRelease(provider);
      if (url) CFRelease(url);
    }
    if (!data || CFDataGetLength(data) == 0) {
      std::fprintf(stderr, "DEBUG: the file of the font %s cannot be read\n", utf8(postScriptName).c_str());
      if (data) CFRelease(data);
      return nullptr;
    }
    CFMutableDataRef program = CFDataCreateMutable(nullptr, 0);
    const Boolean converted = convertTTFtoPS42(data, postScriptName, program);
    // Released before the outcome is looked at, so that both ways out are covered; the program
    // holds its own text and no longer needs the file's bytes.
    CFRelease(data);
    if (!converted) {
      CFRelease(program);
      return nullptr;
    }
    *programName = CFStringCreateCopy(nullptr, postScriptName);
    return program;
  }

  CGFontRef cgFont = CGFontCreateWithPlatformFont(const_cast<ATSFontRef*>(&ref));
  if (!cgFont) {
    std::fprintf(stderr, "DEBUG: the font %s cannot be subset\n", utf8(postScriptName).c_str());
    return nullptr;
  }
  // Type 42 is preferred and Type 1 is the fallback; the second test decides for whichever format
  // was settled on.
  CGFontPostScriptFormat format = kCGFontPostScriptFormatType42;
  if (!CGFontCanCreatePostScriptSubset(cgFont, format)) format = kCGFontPostScriptFormatType1;
  if (!CGFontCanCreatePostScriptSubset(cgFont, format)) {
    std::fprintf(stderr, "DEBUG: the font %s cannot be subset\n", utf8(postScriptName).c_str());
    CGFontRelease(cgFont);
    return nullptr;
  }
  // Sets the subset's name apart from the font's own: Helvetica becomes VK-Helvetica-VK. This
  // reference passes to the caller on success and is released here if no subset is made.
  CFStringRef name = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("VK-%@-VK"), postScriptName);
  // Character code i selects the text's i-th glyph; the subset holds the
  // text's glyphs and the others.
  CGGlyph encoding[256] = {0};
  // Text glyphs 36 and 37 get codes 0 and 1, so codes follow positions in the text and not
  // characters. Glyphs past the 256th get no code but still go into the subset.
  for (size_t i = 0; i < textGlyphs.size() && i < 256; ++i) encoding[i] = textGlyphs[i];
  // Another watermark's glyph the font does not have (its record was laid
  // out in another version of the font) is left out rather than failing
  // this watermark's subset.
  std::vector<CGGlyph> glyphs(textGlyphs.begin(), textGlyphs.end());
  // Glyph numbers count from 0, so a font of 500 glyphs has 0 to 499. Only the other watermarks'
  // glyphs are filtered; the text's own are passed on as they are.
  const size_t fontGlyphs = CGFontGetNumberOfGlyphs(cgFont);
  for (UInt16 g : otherGlyphs)
    if (g < fontGlyphs) glyphs.push_back(g);
  CFDataRef program = CGFontCreatePostScriptSubset(cgFont, name, format, glyphs.data(), glyphs.size(), encoding);
  CGFontRelease(cgFont);
  if (!program) {
    std::fprintf(stderr, "DEBUG: no subset of the font %s was made\n", utf8(postScriptName).c_str());
    CFRelease(name);
    return nullptr;
  }
  *programName = name;
  return program;
}

// Loads the watermark's record, gathers the glyphs of the others in its font, has
// CreateWatermarkFontProgram make the program and stores it in the library. On entry
// *subsetFontName must be null or a reference the caller owns, because it may be released and
// replaced; it changes only on success and only from 10.4 on.
Boolean convertFont(CFStringRef fileName, CFStringRef watermarkName, CFStringRef* subsetFontName) {
  _WatermarkData record;
  if (!fileName || !watermarkName || !loadWatermarkData(fileName, watermarkName, &record) || record.text.empty())
    return false;  // a picture watermark, or none
  // A subset is made of the glyphs the text was laid out in; a watermark
  // never drawn has none, and a subset of glyph 0 alone would print nothing.
  if (RunningOn104OrLater() && record.glyphs.empty())
    return refuse("the watermark's text has no laid-out glyphs to embed");
  CFStringRef fontName = CreateStringWithUTF8Text(record.fontName);
  if (!fontName) return refuse("the watermark's font name is not UTF-8");

  // The glyphs of every other text watermark in the same font, so that the
  // subset stored under the font's one name serves each of them.
  std::vector<UInt16> others;
  // The list serves only to widen the subset. If it cannot be loaded, the work goes on with this
  // watermark's own glyphs.
  CFMutableArrayRef names = nullptr;
  if (loadWatermarkList(fileName, nullptr, &names) && names) {
    for (CFIndex i = 0; i < CFArrayGetCount(names); ++i) {
      CFStringRef name = static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, i));
      // Its own glyphs already go in as the text glyphs.
      if (CFEqual(name, watermarkName)) continue;
      _WatermarkData other;
      if (loadWatermarkData(fileName, name, &other) && !other.text.empty() && other.fontName == record.fontName)
        others.insert(others.end(), other.glyphs.begin(), other.glyphs.end());
    }
  }
  // Tested apart from the load's result, so an array handed back by a failed load is released as
  // well. The names taken from it were borrowed and need no release.
  if (names) CFRelease(names);

  CFStringRef programName = nullptr;
  CFDataRef program = CreateWatermarkFontProgram(fontName, record.glyphs, others, &programName);
  CFRelease(fontName);
  // No programName to release here: it is null whenever no program comes back.
  if (!program) return false;
  const Boolean stored = storeFontData(fileName, programName, program);
  CFRelease(program);
  if (!stored) {
    std::fprintf(stderr, "DEBUG: the font program %s was not stored in the library\n", utf8(programName).c_str());
    CFRelease(programName);
    return false;
  }
  // The ticket names a subset; the whole-font program of older systems is
  // found by the font's own name.
  if (subsetFontName && RunningOn104OrLater()) {
    // The new name's reference is handed over without a further retain, so the caller releases it.
    if (*subsetFontName) CFRelease(*subsetFontName);
    *subsetFontName = programName;
  } else {
    // Reached when the caller wants no name or on systems before 10.4, where *subsetFontName keeps
    // its old value.
    CFRelease(programName);
  }
  return true;
}
