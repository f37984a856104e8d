// Text layout: the glyphs a layout reports are HarfBuzz's for the same
// face and text, measured image bounds hold the drawn ink and turn with the
// line rotation, lines break at a width, and font names resolve through the
// alias table. The font set is pinned (PinnedFonts.h).
#include <hb.h>

#include <cmath>

#include "GraphicsTestSupport.h"
#include "PinnedFonts.h"
#include "platform/graphics/FontRegistry.h"
#include "platform/ui.h"

namespace {

using namespace gtest_graphics;
namespace fonts = graphics::fonts;

// Each byte becomes one UTF-16 unit, so offsets into the result match offsets into the literal:
// "Draft copy" gives 10 units. The cast through unsigned char matters for bytes above 0x7F: with a
// signed char, 0xE9 would widen to 0xFFE9 instead of 0x00E9.
std::u16string u16(const char* s) {
  std::u16string out;
  for (; *s; ++s) out.push_back(char16_t(static_cast<unsigned char>(*s)));
  return out;
}

// Gives 0 when the name resolves to no font, the same answer FMGetFontFromATSFontRef gives for an
// unknown reference.
ATSUFontID fontNamed(const char* postScriptName) {
  const fonts::Font* f = fonts::fontByPostScriptName(postScriptName);
  return f ? f->id : 0;
}

// A style and a layout over a text, the way the watermark code makes them.
class Layout {
 public:
  // text_ is filled first because the layout is pointed at its buffer, not at the caller's string,
  // which is often a temporary such as u16("Draft"). The style is completed before it is assigned
  // to the run.
  Layout(const std::u16string& text, ATSUFontID font, double size, double angle = 0) : text_(text) {
    EXPECT_EQ(ATSUCreateStyle(&style_), noErr);
    Fixed fixedSize = X2Fix(size);
    ATSURGBAlphaColor color{0, 0, 0, 1};
    // Three parallel arrays: entry i of each describes one attribute. The values are addresses of
    // locals, so these must stay alive until the call returns.
    ATSUAttributeTag tags[] = {kATSUSizeTag, kATSURGBAlphaColorTag, kATSUFontTag};
    ByteCount sizes[] = {sizeof fixedSize, sizeof color, sizeof font};
    ATSUAttributeValuePtr values[] = {&fixedSize, &color, &font};
    EXPECT_EQ(ATSUSetAttributes(style_, 3, tags, sizes, values), noErr);
    EXPECT_EQ(ATSUCreateTextLayout(&layout_), noErr);
    // The run starts at 0 and covers the whole buffer, so run length and total length are the same
    // number, counted in UTF-16 units and not in bytes.
    EXPECT_EQ(ATSUSetTextPointerLocation(layout_, reinterpret_cast<const UniChar*>(text_.data()), 0, text_.size(),
                                         text_.size()),
              noErr);
    EXPECT_EQ(ATSUSetRunStyle(layout_, style_, 0, text_.size()), noErr);
    setRotation(angle);
  }
  // The layout goes before the style its run refers to, and both go before text_, which is
  // destroyed as a member after this body has run.
  ~Layout() {
    ATSUDisposeTextLayout(layout_);
    ATSUDisposeStyle(style_);
  }
  // The angle is in degrees, counterclockwise as seen on the page, so 90 makes the text rise.
  // Rotation belongs to the line: it is set as a line control at offset 0, and ATSUSetAttributes
  // refuses the same tag on a style.
  void setRotation(double angle) {
    Fixed rotation = X2Fix(angle);
    ATSUAttributeTag tag = kATSULineRotationTag;
    ByteCount size = sizeof rotation;
    ATSUAttributeValuePtr value = &rotation;
    EXPECT_EQ(ATSUSetLineControls(layout_, 0, 1, &tag, &size, &value), noErr);
  }
  // Must run before ATSUDrawText, which takes no context of its own and draws into the one bound
  // here. The value passed is the address of the reference, not the reference itself.
  void bind(CGContextRef c) {
    ATSUAttributeTag tag = kATSUCGContextTag;
    ByteCount size = sizeof c;
    ATSUAttributeValuePtr value = &c;
    EXPECT_EQ(ATSUSetLayoutControls(layout_, 1, &tag, &size, &value), noErr);
  }
  // The style is changed in place and then assigned to the run again, so that the layout takes up
  // the new colour.
  void setColor(ATSURGBAlphaColor color) {
    ATSUAttributeTag tag = kATSURGBAlphaColorTag;
    ByteCount size = sizeof color;
    ATSUAttributeValuePtr value = &color;
    EXPECT_EQ(ATSUSetAttributes(style_, 1, &tag, &size, &value), noErr);
    EXPECT_EQ(ATSUSetRunStyle(layout_, style_, 0, text_.size()), noErr);
  }
  // Copies the glyph identifiers out before the record array is handed back, since the records may
  // not be read after the release. The release also has to clear the pointer, which is checked.
  // The offset counts UTF-16 units, and the result runs from there to the end of the line.
  std::vector<uint16_t> glyphs(UniCharArrayOffset from = 0) {
    ATSLayoutRecord* records = nullptr;
    ItemCount count = 0;
    EXPECT_EQ(ATSUDirectGetLayoutDataArrayPtrFromTextLayout(layout_, from, kATSUDirectDataLayoutRecordATSLayoutRecordCurrent,
                                                             reinterpret_cast<void**>(&records), &count),
              noErr);
    std::vector<uint16_t> out;
    for (ItemCount i = 0; i < count; ++i) out.push_back(records[i].glyphID);
    EXPECT_EQ(ATSUDirectReleaseLayoutDataArrayPtr(nullptr, kATSUDirectDataLayoutRecordATSLayoutRecordCurrent,
                                                  reinterpret_cast<void**>(&records)),
              noErr);
    EXPECT_EQ(records, nullptr);
    return out;
  }
  // Measured with the origin at 0, 0, so the box is relative to the start of the baseline, with y
  // growing downwards: ink above the baseline has a negative top. Callers add their own drawing
  // origin to compare it with pixels.
  Rect image(UniCharArrayOffset from = kATSUFromTextBeginning, UniCharCount length = kATSUToTextEnd) {
    Rect r{};
    EXPECT_EQ(ATSUMeasureTextImage(layout_, from, length, 0, 0, &r), noErr);
    return r;
  }
  ATSUTextLayout get() const { return layout_; }
  ATSUStyle style() const { return style_; }

 private:
  std::u16string text_;
  ATSUStyle style_ = nullptr;
  ATSUTextLayout layout_ = nullptr;
};

// HarfBuzz's own glyphs for the text on the font's file.
std::vector<uint16_t> harfBuzzGlyphs(const fonts::Font& font, const std::u16string& text) {
  // A reference result made without the layout code: the same file and face index are opened
  // directly, so any difference in the glyphs comes from the layout's own shaping or font choice.
  hb_blob_t* blob = hb_blob_create_from_file(font.file.c_str());
  hb_face_t* face = hb_face_create(blob, unsigned(font.faceIndex));
  hb_font_t* hbFont = hb_font_create(face);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), 0, int(text.size()));
  // Script, direction and language are derived from the buffer's content, so this has to come
  // after the text is added and before shaping.
  hb_buffer_guess_segment_properties(buffer);
  // No feature list is given, so HarfBuzz's default features apply, standard ligatures and kerning
  // among them.
  hb_shape(hbFont, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  std::vector<uint16_t> out;
  // After hb_shape the codepoint field holds a glyph index, no longer a character. It is narrowed
  // to 16 bits to compare with the layout records.
  for (unsigned i = 0; i < count; ++i) out.push_back(uint16_t(info[i].codepoint));
  hb_buffer_destroy(buffer);
  hb_font_destroy(hbFont);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

// The box of the pixels with any ink, y from the top; empty when none.
struct Ink {
  // The box starts inside out so that the first inked pixel sets all four sides. Right and bottom
  // are exclusive: one pixel at (5, 7) gives 5, 7, 6, 8. Any pixel makes right at least 1, so a
  // negative right means no ink.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};
// The top byte of a pixel is its alpha. Any value above zero counts, so faint antialiased edges
// belong to the box too.
Ink inkOf(CGContextRef c, int width, int height) {
  Ink ink;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (graphics::contextPixel(c, x, y) >> 24) {
        ink.left = std::min(ink.left, x);
        ink.top = std::min(ink.top, y);
        ink.right = std::max(ink.right, x + 1);
        ink.bottom = std::max(ink.bottom, y + 1);
      }
  return ink;
}

TEST(FontAliasTest, ArialResolvesToLiberationSansAndUnknownNamesToNothing) {
  const fonts::Font* arial = fonts::fontByPostScriptName("ArialMT");
  ASSERT_NE(arial, nullptr);
  EXPECT_EQ(arial->postScriptName, "LiberationSans");
  EXPECT_NE(arial->file.find("LiberationSans-Regular.ttf"), std::string::npos);
  const fonts::Font* bold = fonts::fontByPostScriptName("Arial-BoldMT");
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->postScriptName, "LiberationSans-Bold");
  EXPECT_EQ(fonts::fontByPostScriptName("NoSuchFont-Regular"), nullptr);
  // The font database call of the toolkit resolves the same way.
  ATSFontRef ref = ATSFontFindFromPostScriptName(CFSTR("ArialMT"), kATSOptionFlagsDefault);
  // The font reference and the registry's id are expected to be the same number, which is why the
  // conversion below returns its argument for a known font and 0 for any other.
  EXPECT_EQ(ref, arial->id);
  EXPECT_EQ(FMGetFontFromATSFontRef(ref), ref);
  EXPECT_EQ(FMGetFontFromATSFontRef(0), 0u);
  EXPECT_EQ(FMGetFontFromATSFontRef(99999), 0u);
}

TEST(TextLayoutTest, GlyphIdentifiersAreHarfBuzzsForTheSameFace) {
  // The texts are picked for shaping that a plain character map would miss: ffi and ffl ligatures,
  // kerning pairs such as AV and To, then digits and a space.
  const char* texts[] = {"Confidential", "office affluent", "AVA Wa To.", "Draft 2024"};
  for (const char* name : {"DejaVuSans", "ArialMT", "DejaVuSerif-Bold"}) {
    const fonts::Font* font = fonts::fontByPostScriptName(name);
    ASSERT_NE(font, nullptr) << name;
    for (const char* t : texts) {
      SCOPED_TRACE(std::string(name) + ": " + t);
      Layout layout(u16(t), font->id, 72);
      const std::vector<uint16_t> got = layout.glyphs();
      EXPECT_EQ(got, harfBuzzGlyphs(*font, u16(t)));
      // Two empty lists would compare equal above, so this catches a case where neither side
      // shaped anything.
      EXPECT_FALSE(got.empty());
    }
  }
  // From an offset: the glyphs of the rest of the line.
  Layout layout(u16("Draft copy"), fontNamed("DejaVuSans"), 12);
  // Offset 6 is the "c" after "Draft ", so the four glyphs of "copy" remain and must equal the
  // tail of the full list.
  const std::vector<uint16_t> all = layout.glyphs(), rest = layout.glyphs(6);
  ASSERT_EQ(rest.size(), 4u);
  EXPECT_TRUE(std::equal(rest.begin(), rest.end(), all.end() - 4));
}

TEST(TextLayoutTest, MeasuredImageHoldsTheDrawnInkAndTurnsWithTheLine) {
  constexpr int kW = 500, kH = 500;
  const CGPoint origin = CGPointMake(150, 200);  // user space, y up
  for (double angle : {0.0, 45.0, 90.0, -30.0}) {
    SCOPED_TRACE(angle);
    Layout layout(u16("Draft Wg"), fontNamed("ArialMT"), 72, angle);
    CGContextRef c = graphics::createImageContext(kW, kH);
    layout.bind(c);
    ASSERT_EQ(ATSUDrawText(layout.get(), kATSUFromTextBeginning, kATSUToTextEnd, X2Fix(origin.x), X2Fix(origin.y)),
              noErr);
    const Ink ink = inkOf(c, kW, kH);
    ASSERT_FALSE(ink.empty());
    const Rect r = layout.image();
    // The measure is relative to the origin, y down; the ink in pixels from
    // the top row.
    const int ox = int(origin.x), oy = kH - int(origin.y);
    // These four checks make the box contain the ink; the four after them cap the excess. Together
    // each side may lie 0 to 2 pixels outside the ink. For y the origin is row 500 - 200 = 300,
    // because the context counts up and the pixels count down.
    EXPECT_LE(r.left + ox, ink.left);
    EXPECT_LE(r.top + oy, ink.top);
    EXPECT_GE(r.right + ox, ink.right);
    EXPECT_GE(r.bottom + oy, ink.bottom);
    // ... and hugs it.
    EXPECT_LE(ink.left - (r.left + ox), 2);
    EXPECT_LE(ink.top - (r.top + oy), 2);
    EXPECT_LE((r.right + ox) - ink.right, 2);
    EXPECT_LE((r.bottom + oy) - ink.bottom, 2);
    CGContextRelease(c);
  }
  // A quarter turn swaps the box's sides; the text then rises from the
  // origin (its first letter's side bearing above it) with its ascent to
  // the left.
  Layout flat(u16("Draft"), fontNamed("ArialMT"), 72, 0), upright(u16("Draft"), fontNamed("ArialMT"), 72, 90);
  const Rect a = flat.image(), b = upright.image();
  EXPECT_NEAR(a.right - a.left, b.bottom - b.top, 2);
  EXPECT_NEAR(a.bottom - a.top, b.right - b.left, 2);
  // With y down, rising text has a negative top: about minus the flat width, with 10 units of
  // slack for the side bearing that moves the letters away from the origin.
  EXPECT_LT(b.top, -(a.right - a.left) + 10);
  EXPECT_LE(b.bottom, 0);
  EXPECT_GT(b.bottom, -15);
  // The letters stand to the left of the now vertical baseline, so left is well below zero while
  // right stays near it.
  EXPECT_LT(b.left, -40);
  EXPECT_LE(b.right, 2);
}

TEST(TextLayoutTest, ColourAlphaAndContextAlphaMultiply) {
  Layout layout(u16("IIII"), fontNamed("DejaVuSans-Bold"), 96);
  layout.setColor(ATSURGBAlphaColor{1, 0, 0, 0.5});
  CGContextRef c = graphics::createImageContext(300, 150);
  CGContextSetAlpha(c, 0.5);
  layout.bind(c);
  ASSERT_EQ(ATSUDrawText(layout.get(), 0, kATSUToTextEnd, X2Fix(10), X2Fix(30)), noErr);
  // The middle of the first stem.
  const Rect first = layout.image(0, 1);
  // The box of the first letter alone gives the stem's centre, away from antialiased edges. The
  // baseline is at row 150 - 30 = 120, and the box's y values are added to it.
  const int x = 10 + (first.left + first.right) / 2, y = 150 - 30 + (first.top + first.bottom) / 2;
  const uint32_t p = graphics::contextPixel(c, x, y);
  // Colour alpha times context alpha is 0.5 * 0.5 = 0.25, and 0.25 * 255 is about 64. Red still
  // reads as 0xFF below, so contextPixel reports colour that is not multiplied by alpha; a
  // premultiplied red would be near 64.
  EXPECT_NEAR(int(p >> 24), 64, 3);
  EXPECT_EQ((p >> 16) & 0xFF, 0xFFu);
  CGContextRelease(c);
}

TEST(TextLayoutTest, LinesBreakAtWordsWithinTheWidth) {
  const std::u16string text = u16("The quick brown fox jumps over the lazy dog");
  Layout layout(text, fontNamed("DejaVuSans"), 12);
  const Fixed width = X2Fix(80);
  std::vector<std::u16string> lines;
  UniCharArrayOffset start = 0;
  while (start < text.size()) {
    UniCharArrayOffset end = 0;
    ASSERT_EQ(ATSUBreakLine(layout.get(), start, width, true, &end), noErr);
    // The loop starts each line where the last one ended, so a break that did not advance would
    // repeat forever; the assertion leaves the test instead.
    ASSERT_GT(end, start);
    std::u16string line = text.substr(start, end - start);
    // Each line ends at a space (or the text's end) and its ink fits.
    EXPECT_TRUE(end == text.size() || text[end - 1] == u' ');
    const Rect r = layout.image(start, end - start);
    // One unit over the width of 80 is allowed because the box is in whole units. The space that
    // ends a line has no ink and so does not count.
    EXPECT_LE(r.right, 81);
    lines.push_back(line);
    start = end;
  }
  EXPECT_GE(lines.size(), 3u);
  std::u16string joined;
  for (const auto& l : lines) joined += l;
  EXPECT_EQ(joined, text);
  // Each line but the last would not take the next word as well.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    // A line "The quick " followed by one that starts with "brown " would give "The quick brown".
    // When the next line holds no space, find returns npos and substr takes all of it.
    std::u16string more = lines[i] + lines[i + 1].substr(0, lines[i + 1].find(u' '));
    Layout longer(more, fontNamed("DejaVuSans"), 12);
    EXPECT_GT(longer.image().right, 80);
  }

  // A word wider than the line breaks inside it, after at least one letter.
  Layout word(u16("Unbreakable"), fontNamed("DejaVuSans"), 12);
  UniCharArrayOffset end = 0;
  // A break inside a word is reported by its own status, yet the end offset is still set and
  // usable. It must fall between 1 and 10 of the 11 letters.
  EXPECT_EQ(ATSUBreakLine(word.get(), 0, X2Fix(20), true, &end), kATSULineBreakInWord);
  EXPECT_GE(end, 1u);
  EXPECT_LT(end, 11u);
  // Even a width no letter fits in consumes one letter, so a caller that loops over lines still
  // moves on.
  EXPECT_EQ(ATSUBreakLine(word.get(), 0, X2Fix(1), true, &end), kATSULineBreakInWord);
  EXPECT_EQ(end, 1u);
  // A hard break ends a line even when more would fit.
  Layout hard(u16("one\ntwo"), fontNamed("DejaVuSans"), 12);
  EXPECT_EQ(ATSUBreakLine(hard.get(), 0, X2Fix(500), true, &end), noErr);
  // The newline at index 3 belongs to the line it ends, so the next line starts at 4. The text has
  // 7 units, which is why a start of 8 is refused below.
  EXPECT_EQ(end, 4u);
  EXPECT_EQ(ATSUBreakLine(hard.get(), 4, X2Fix(500), true, &end), noErr);
  EXPECT_EQ(end, 7u);
  EXPECT_EQ(ATSUBreakLine(hard.get(), 8, X2Fix(500), true, &end), kATSUInvalidTextRangeErr);
}

TEST(TextLayoutTest, GlyphBoundsSpanTheAdvanceAndTheLineHeight) {
  Layout layout(u16("Draft"), fontNamed("LiberationSans"), 100);
  ATSTrapezoid t{};
  ItemCount n = 0;
  // One trapezoid is asked for, and n receives the count for the line. Unlike the measured image,
  // this box comes from the advance and the font's line height, not from the ink.
  ASSERT_EQ(ATSUGetGlyphBounds(layout.get(), 0, 0, 0, kATSUToTextEnd, kATSUseFractionalOrigins, 1, &t, &n), noErr);
  EXPECT_EQ(n, 1u);
  // Liberation Sans: ascender 1854, descender -434 of 2048 units.
  EXPECT_NEAR(Fix2X(t.upperLeft.y), -90.5, 0.2);
  EXPECT_NEAR(Fix2X(t.lowerLeft.y), 21.2, 0.2);
  EXPECT_NEAR(Fix2X(t.upperLeft.x), 0, 1e-3);
  const double advance = Fix2X(t.upperRight.x);
  EXPECT_GT(advance, 200);
  const Rect ink = layout.image();
  EXPECT_NEAR(ink.right, advance, 10);
  // A quarter turn: the advance runs upwards.
  layout.setRotation(90);
  ASSERT_EQ(ATSUGetGlyphBounds(layout.get(), X2Fix(10), X2Fix(20), 0, kATSUToTextEnd, 0, 1, &t, &n), noErr);
  // A quarter turn takes a flat offset (x, y) to (y, -x). The flat upper right corner (advance,
  // -90.5) becomes (-90.5, -advance), to which the origin (10, 20) is added.
  EXPECT_NEAR(Fix2X(t.upperRight.x), 10 - 90.5, 0.2);
  EXPECT_NEAR(Fix2X(t.upperRight.y), 20 - advance, 0.2);
}

TEST(TextLayoutTest, BadAttributesAndStaleHandlesAreRefusedAndChangeNothing) {
  Layout layout(u16("Copy"), fontNamed("DejaVuSans"), 24);
  const Rect before = layout.image();
  // Each case is the second attribute of a two-attribute call, with the status the whole call must
  // return. The case with size 2 carries a good value, so only its byte count can be refused; the
  // rotation tag is valid for lines but not for styles.
  struct Case {
    ATSUAttributeTag tag;
    ByteCount size;
    Fixed value;
    OSStatus want;
  } cases[] = {
      {kATSUSizeTag, sizeof(Fixed), 0, kATSUInvalidAttributeValueErr},
      {kATSUSizeTag, sizeof(Fixed), X2Fix(-3), kATSUInvalidAttributeValueErr},
      {kATSUSizeTag, 2, X2Fix(30), kATSUInvalidAttributeSizeErr},
      {kATSUFontTag, sizeof(ATSUFontID), 99999, kATSUInvalidFontErr},
      {kATSULineRotationTag, sizeof(Fixed), 0, kATSUInvalidAttributeTagErr},
      {12345, sizeof(Fixed), 0, kATSUInvalidAttributeTagErr},
  };
  for (const Case& c : cases) {
    // A good size first: the whole call fails, so it is not kept either.
    Fixed big = X2Fix(200), value = c.value;
    ATSUAttributeTag tags[] = {kATSUSizeTag, c.tag};
    ByteCount sizes[] = {sizeof big, c.size};
    ATSUAttributeValuePtr values[] = {&big, &value};
    EXPECT_EQ(ATSUSetAttributes(layout.style(), 2, tags, sizes, values), c.want) << c.tag;
  }
  // The style is assigned again before measuring, so a size of 200 kept from one of the failed
  // calls would show up as a wider image.
  EXPECT_EQ(ATSUSetRunStyle(layout.get(), layout.style(), 0, 4), noErr);
  const Rect after = layout.image();
  EXPECT_EQ(after.right, before.right);
  // From 2, a length of 5 would reach offset 7 in a text of 4 units.
  EXPECT_EQ(ATSUSetRunStyle(layout.get(), layout.style(), 2, 5), kATSUInvalidTextRangeErr);

  // A context released after it was bound is not drawn into.
  CGContextRef c = graphics::createImageContext(50, 50);
  layout.bind(c);
  CGContextRelease(c);
  // The layout still has the released context as its target, and the draw call reports that
  // through the layout's status.
  EXPECT_EQ(ATSUDrawText(layout.get(), 0, kATSUToTextEnd, 0, 0), kATSUInvalidTextLayoutErr);
  // Disposed handles.
  ATSUStyle style = nullptr;
  ATSUCreateStyle(&style);
  EXPECT_EQ(ATSUDisposeStyle(style), noErr);
  EXPECT_EQ(ATSUDisposeStyle(style), kATSUInvalidStyleErr);
  EXPECT_EQ(ATSUSetRunStyle(layout.get(), style, 0, 1), kATSUInvalidStyleErr);
  int notARecordArray = 0;
  // The address of a plain local is no array the layout code handed out, so the release must
  // answer with an error instead of freeing it.
  void* stray = &notARecordArray;
  EXPECT_EQ(ATSUDirectReleaseLayoutDataArrayPtr(nullptr, kATSUDirectDataLayoutRecordATSLayoutRecordCurrent, &stray),
            paramErr);
}

TEST(FixMathTest, ConversionsRoundAndPin) {
  EXPECT_EQ(Long2Fix(3), 3 << 16);
  EXPECT_EQ(Long2Fix(-2), -(2 << 16));
  // A Fixed has 16 integer and 16 fraction bits, so whole numbers end at 32767. 100000 is pinned
  // to the limit instead of wrapping round, and the same holds on the negative side.
  EXPECT_EQ(Long2Fix(100000), kFixedMax);
  EXPECT_EQ(Long2Fix(-100000), kFixedMin);
  // 0x00018000 is 1.5. Halves round away from zero, so 1.5 gives 2 and -1.5 gives -2.
  EXPECT_EQ(Fix2Long(0x00018000), 2);
  EXPECT_EQ(Fix2Long(-0x00018000), -2);
  EXPECT_EQ(X2Fix(1.5), 0x00018000);
  EXPECT_DOUBLE_EQ(Fix2X(0x00024000), 2.25);
  EXPECT_EQ(FixRatio(1, 4), 0x4000);
  // Division by zero has a defined result here: it pins to the largest value.
  EXPECT_EQ(FixRatio(1, 0), kFixedMax);
  EXPECT_EQ(FixMul(X2Fix(2.5), X2Fix(4)), X2Fix(10));
  EXPECT_EQ(IntToFixed(72), 72 << 16);
  EXPECT_EQ(FixedToInt(0x00018000), 2);
}

}  // namespace
