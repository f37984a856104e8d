// What the font embedding tests share: small TrueType fonts made to measure
// (and broken to measure), the hexadecimal strings of a Type 42 program read
// back, Ghostscript showing a program's glyphs, and a text's glyphs as
// HarfBuzz maps them.
#pragma once

#include <hb.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "panels/watermark/WatermarkLibrary.h"
#include "platform/cf.h"
#include "support/ProductFixture.h"
#include "support/RunProgram.h"

namespace fonttest {

using Bytes = std::vector<uint8_t>;

inline const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline void put16(Bytes& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
  put16(b, at, uint16_t(v >> 16));
  put16(b, at + 2, uint16_t(v));
}
inline uint32_t get32(const Bytes& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// A TrueType font of numGlyphs glyphs of glyphBytes bytes each (zero
// outlines: what is tested is the program around them), with a 'post'
// table of format 2.0 naming glyph 1 "A" (a standard name), glyph 2 from
// its string list and glyph i > 2 "g<i>". Tables are 4-aligned in tag order.
struct TestFont {
  std::map<std::string, Bytes> tables;
  uint16_t numGlyphs = 4;

  explicit TestFont(uint16_t glyphs = 4, uint32_t glyphBytes = 12, const std::string& secondName = "Alpha")
      : numGlyphs(glyphs) {
    Bytes& head = tables["head"];
    head.assign(54, 0);
    put32(head, 0, 0x00010000);    // version 1.0
    put32(head, 4, 0x00028000);    // fontRevision 2.5
    put32(head, 12, 0x5F0F3CF5);   // magicNumber
    put16(head, 18, 2048);         // unitsPerEm
    put16(head, 36, uint16_t(-256));  // xMin
    put16(head, 38, uint16_t(-512));  // yMin
    put16(head, 40, 1024);            // xMax
    put16(head, 42, 2048);            // yMax
    put16(head, 50, 1);               // long 'loca'
    Bytes& maxp = tables["maxp"];
    put32(maxp, 0, 0x00005000);
    put16(maxp, 4, glyphs);
    Bytes& loca = tables["loca"];
    for (uint32_t i = 0; i <= glyphs; ++i) put32(loca, i * 4, i * glyphBytes);
    tables["glyf"].assign(size_t(glyphs) * glyphBytes, 0);
    Bytes& name = tables["name"];
    put16(name, 0, 0);  // format 0, no records
    put16(name, 2, 0);
    put16(name, 4, 6);
    Bytes& post = tables["post"];
    post.assign(32, 0);
    put32(post, 0, 0x00020000);
    put16(post, 32, glyphs);
    std::string strings;
    for (uint16_t i = 0; i < glyphs; ++i) {
      uint16_t index = 0;
      if (i == 1) index = 36;  // "A"
      if (i >= 2) {
        const std::string n = i == 2 ? secondName : "g" + std::to_string(i);
        index = uint16_t(258 + (i - 2));
        strings += char(n.size());
        strings += n;
      }
      put16(post, 34 + size_t(i) * 2, index);
    }
    post.insert(post.end(), strings.begin(), strings.end());
  }

  Bytes build() const {
    Bytes out(12 + 16 * tables.size(), 0);
    put32(out, 0, 0x00010000);
    put16(out, 4, uint16_t(tables.size()));
    size_t offset = out.size();
    size_t record = 12;
    std::vector<std::pair<size_t, const Bytes*>> bodies;
    for (const auto& [tag, body] : tables) {
      offset = (offset + 3) & ~size_t(3);
      for (size_t i = 0; i < 4; ++i) out[record + i] = uint8_t(tag[i]);
      put32(out, record + 8, uint32_t(offset));
      put32(out, record + 12, uint32_t(body.size()));
      bodies.push_back({offset, &body});
      record += 16;
      offset += body.size();
    }
    out.resize(offset, 0);
    for (const auto& [at, body] : bodies) std::copy(body->begin(), body->end(), out.begin() + long(at));
    return out;
  }
};

inline CFDataRef cfData(const Bytes& b) { return CFDataCreate(nullptr, b.data(), CFIndex(b.size())); }
inline std::string text(CFDataRef d) {
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(d)), size_t(CFDataGetLength(d)));
}
inline Bytes fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The strings of a program's sfnts array, hex-decoded (pad bytes kept).
inline std::vector<Bytes> sfntsStrings(const std::string& ps) {
  std::vector<Bytes> out;
  size_t at = ps.find("/sfnts [\n");
  if (at == std::string::npos) return out;
  const size_t end = ps.find("] def", at);
  for (at = ps.find('<', at); at != std::string::npos && at < end; at = ps.find('<', at)) {
    const size_t close = ps.find('>', at);
    Bytes bytes;
    std::string digits;
    for (size_t i = at + 1; i < close; ++i)
      if (ps[i] != '\n') digits += ps[i];
    for (size_t i = 0; i + 1 < digits.size(); i += 2) bytes.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
    out.push_back(bytes);
    at = close;
  }
  return out;
}

using testsupport::run;

// A grey page Ghostscript showed: 0 black to 255 white.
struct Page {
  int width = 0, height = 0;
  std::vector<uint8_t> grey;
  size_t ink() const {
    size_t n = 0;
    for (uint8_t g : grey) n += g < 128;
    return n;
  }
};

// Ghostscript loads the font program and shows the hexadecimal string
// codes (character codes, two digits each) in the font named fontName at
// 48 points; the page it printed. height 0 when Ghostscript failed.
inline Page showWithGhostscript(const std::string& folder, const std::string& program, const std::string& fontName,
                                const std::string& codes, int width = 400, int height = 80) {
  std::ofstream(folder + "/font.ps") << program;
  std::ofstream(folder + "/page.ps") << "/" << fontName << " findfont 48 scalefont setfont\n10 20 moveto <" << codes
                                     << "> show\nshowpage\n";
  Page page;
  const std::string out = folder + "/page.pgm";
  if (run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r72",
           "-g" + std::to_string(width) + "x" + std::to_string(height), "-sOutputFile=" + out, folder + "/font.ps",
           folder + "/page.ps"}) != 0) {
    if (const char* keep = std::getenv("FONT_TEST_KEEP")) std::ofstream(keep) << program;
    return page;
  }
  const Bytes pgm = fileBytes(out);
  // "P5", width, height and 255, each after white space or comment lines,
  // one white-space byte, then the pixels.
  size_t at = 2;
  int numbers[3] = {0, 0, 0};
  if (pgm.size() < 2 || pgm[0] != 'P' || pgm[1] != '5') return page;
  for (int& n : numbers) {
    while (at < pgm.size() && (std::isspace(pgm[at]) || pgm[at] == '#')) {
      if (pgm[at] == '#')
        while (at < pgm.size() && pgm[at] != '\n') ++at;
      else
        ++at;
    }
    while (at < pgm.size() && std::isdigit(pgm[at])) n = n * 10 + (pgm[at++] - '0');
  }
  const int w = numbers[0], h = numbers[1];
  const size_t start = at + 1;
  if (numbers[2] != 255 || pgm.size() < start + size_t(w) * size_t(h)) return page;
  page.width = w;
  page.height = h;
  page.grey.assign(pgm.begin() + long(start), pgm.begin() + long(start + size_t(w) * size_t(h)));
  return page;
}

// The nominal glyphs of a text (ASCII) in the font file, as HarfBuzz maps
// its characters.
inline std::vector<UInt16> glyphsOf(const std::string& path, const std::string& s) {
  hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  std::vector<UInt16> out;
  for (unsigned char c : s) {
    hb_codepoint_t g = 0;
    hb_font_get_nominal_glyph(font, c, &g);
    out.push_back(UInt16(g));
  }
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

// Two hexadecimal digits per byte.
inline std::string hexCodes(const std::vector<int>& codes) {
  std::string out;
  char two[3];
  for (int c : codes) {
    std::snprintf(two, sizeof two, "%02X", c);
    out += two;
  }
  return out;
}

// A library in the test's machine-wide folder, with text watermarks whose
// glyphs are the text's in DejaVu Sans.
class LibraryTest : public producttest::ProductTest {
 protected:
  std::string folder() const { return dir_.path().string(); }
  std::filesystem::path file() const {
    return dir_.path() / "local/Application Support/Orvel/com.orvel.printing.watermarks.plist";
  }
  static void saveText(const std::string& text, const std::string& font) {
    _WatermarkData r;
    r.kind = kWatermarkKindText;
    r.text = text;
    r.fontName = font;
    r.fontSize = 72;
    r.glyphs = glyphsOf(kDejaVuSans, text);
    ASSERT_TRUE(saveWatermarkData(kWatermarkLibraryFileName, &r));
  }
  static void saveList(const std::vector<std::string>& names) {
    shelltest::Owned<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (const std::string& n : names) {
      shelltest::Owned<CFStringRef> s(shelltest::str(n));
      CFArrayAppendValue(list, s.get());
    }
    ASSERT_TRUE(saveWatermarkList(kWatermarkLibraryFileName, list));
  }
  // The font program stored under name; "<none>" when there is none.
  static std::string stored(const char* name) {
    shelltest::Owned<CFMutableDataRef> out(CFDataCreateMutable(nullptr, 0));
    shelltest::Owned<CFStringRef> n(shelltest::str(name));
    if (!loadFontData(kWatermarkLibraryFileName, n, out)) return "<none>";
    return text(out);
  }
};

}  // namespace fonttest
