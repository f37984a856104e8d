// Text measurement through FreeType.
//
// Process-wide state: the FreeType library and the faces (fontState),
// made on first use and kept for the process, the advances of the glyphs
// measured so far by face, size and character (fontState().advances: a
// glyph's advance in a given face at a given size never changes), and the
// two font files (fontFile), chosen once; main thread only.
#include "platform/ui/TextMetrics.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include <fontconfig/fontconfig.h>

#if __has_include(<ft2build.h>)
#include <ft2build.h>
#include FT_FREETYPE_H
#define UI_HAVE_FREETYPE 1
#endif

namespace ui::text {

double nextTabStop(double x, double size) {
  const double stop = kTabStopEms * size;
  return stop > 0 ? (std::floor(x / stop + 1e-9) + 1) * stop : x;
}


const char* const kRegularFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

namespace {

// Asks fontconfig for DejaVu Sans; only an exact family match counts, so a
// substitute never changes the measurements.
std::string findFontFile(bool bold) {
  std::string found;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return found;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    int weight = 0;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch &&
        std::string(reinterpret_cast<const char*>(family)) == "DejaVu Sans" &&
        (weight >= FC_WEIGHT_BOLD) == bold)
      found = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}

}  // namespace

const std::string& fontFile(bool bold) {
  static const std::string regular = [] {
    std::string f = findFontFile(false);
    return f.empty() ? std::string(kRegularFontPath) : f;
  }();
  static const std::string boldFile = [] {
    std::string f = findFontFile(true);
    return f.empty() ? std::string(kBoldFontPath) : f;
  }();
  return bold ? boldFile : regular;
}

#ifdef UI_HAVE_FREETYPE

namespace {

struct Face {
  FT_Face face = nullptr;
  bool tried = false;
  FT_F26Dot6 size = -1;  // the size the face is set to (26.6 points)
};

// A glyph's advance (26.6) by face, size and character; a character the
// face cannot load has none.
struct Advance {
  bool loaded = false;
  FT_Pos x = 0;
};

struct FontState {
  FT_Library library = nullptr;
  bool libraryTried = false;
  Face regular;
  Face bold;
  std::unordered_map<uint64_t, Advance> advances;
  ~FontState() {
    if (regular.face) FT_Done_Face(regular.face);
    if (bold.face) FT_Done_Face(bold.face);
    if (library) FT_Done_FreeType(library);
  }
};

FontState& fontState() {
  static FontState state;
  return state;
}

FT_Face faceFor(bool bold, double size) {
  FontState& st = fontState();
  if (!st.libraryTried) {
    st.libraryTried = true;
    if (FT_Init_FreeType(&st.library) != 0) {
      st.library = nullptr;
      std::fprintf(stderr, "ui: FreeType could not be initialised; text cannot be measured\n");
    }
  }
  if (!st.library) return nullptr;
  Face& f = bold ? st.bold : st.regular;
  const char* path = fontFile(bold).c_str();
  if (!f.tried) {
    f.tried = true;
    if (FT_New_Face(st.library, path, 0, &f.face) != 0) {
      f.face = nullptr;
      std::fprintf(stderr, "ui: the font file %s cannot be read (install fonts-dejavu-core); text cannot be measured\n",
                   path);
    }
  }
  if (!f.face) return nullptr;
  const FT_F26Dot6 charSize = static_cast<FT_F26Dot6>(std::lround(size * 64));
  if (f.size != charSize) {
    f.size = -1;
    if (FT_Set_Char_Size(f.face, 0, charSize, 72, 72) != 0) return nullptr;
    f.size = charSize;
  }
  return f.face;
}

// The key of a glyph's advance: face, size (26.6, when it fits in 32 bits)
// and character (21 bits); 0 when the size does not fit.
uint64_t advanceKey(bool bold, FT_F26Dot6 size, char32_t c) {
  if (size < 0 || size > 0xFFFFFFFF) return 0;
  return (uint64_t(bold) << 62) | (uint64_t(size) << 21) | (uint64_t(c) & 0x1FFFFF) | (uint64_t(1) << 63);
}

// The advance of c in the face (set to size), loaded once.
Advance advanceOf(FT_Face face, bool bold, FT_F26Dot6 size, char32_t c) {
  const uint64_t key = advanceKey(bold, size, c);
  if (key) {
    auto kept = fontState().advances.find(key);
    if (kept != fontState().advances.end()) return kept->second;
  }
  Advance a;
  if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING) == 0) {
    a.loaded = true;
    a.x = face->glyph->advance.x;
  }
  if (key) fontState().advances.emplace(key, a);
  return a;
}

}  // namespace

bool measureLine(const std::u16string& text, double size, bool bold, double* width) {
  FT_Face face = faceFor(bold, size);
  if (!face) return false;
  const FT_F26Dot6 charSize = static_cast<FT_F26Dot6>(std::lround(size * 64));
  long total = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c == u'\t') {
      total = std::lround(nextTabStop(total / 64.0, size) * 64);
      continue;
    }
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    const Advance a = advanceOf(face, bold, charSize, c);
    if (a.loaded) total += a.x;
  }
  *width = total / 64.0;
  return true;
}

bool lineMetrics(double size, bool bold, LineMetrics* out) {
  FT_Face face = faceFor(bold, size);
  if (!face) return false;
  out->ascent = face->size->metrics.ascender / 64.0;
  out->descent = -face->size->metrics.descender / 64.0;
  out->lineHeight = face->size->metrics.height / 64.0;
  return true;
}

#else  // no FreeType headers when this file was compiled

namespace {
void reportMissing() {
  static bool reported = false;
  if (!reported) {
    reported = true;
    std::fprintf(stderr, "ui: the platform library was built without FreeType; text cannot be measured\n");
  }
}
}  // namespace

bool measureLine(const std::u16string&, double, bool, double*) {
  reportMissing();
  return false;
}

bool lineMetrics(double, bool, LineMetrics*) {
  reportMissing();
  return false;
}

#endif

}  // namespace ui::text
