// Best control rectangles: texts are measured with FreeType from the fixed
// font file, so the expectations here are FreeType's own advance sums plus
// each kind's padding.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

#include "UiTestSupport.h"
#include "platform/ui/TextMetrics.h"

using namespace uitest;

namespace {

// FreeType's own view of a text: the sum of the unhinted advances.
class FreeTypeReference {
 public:
  // The && opens the font face only once the library has started. A failure at either step leaves
  // ok_ false, which SetUp checks before a test measures anything.
  FreeTypeReference() {
    ok_ = FT_Init_FreeType(&lib_) == 0 && FT_New_Face(lib_, ui::text::kRegularFontPath, 0, &face_) == 0;
  }
  // The face goes first: FT_Done_FreeType also destroys the faces of its library, so the opposite
  // order would release the face twice.
  ~FreeTypeReference() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  bool ok() const { return ok_; }
  // Sizes and advances are in 1/64 units. At 72 dpi a point is one pixel, so 13 becomes 832. The
  // advances are summed exactly and rounded up once: a sum of 1000 is 15.625 and gives 16. Each
  // UTF-16 unit is looked up alone, so texts must not need surrogate pairs, and kerning is left
  // out.
  double width(const std::u16string& text, double size) {
    FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(size * 64), 72, 72);
    long sum = 0;
    for (char16_t c : text) {
      if (FT_Load_Char(face_, c, FT_LOAD_NO_HINTING) == 0) sum += face_->glyph->advance.x;
    }
    return std::ceil(sum / 64.0);
  }
  // The metrics belong to the size last set on the shared face, so this sets the size again
  // instead of relying on an earlier call to width.
  double lineHeight(double size) {
    FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(size * 64), 72, 72);
    return std::ceil(face_->size->metrics.height / 64.0);
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

class MetricsTest : public WindowTest {
 protected:
  // A fatal failure in SetUp makes the test framework skip the test body, so the tests can use the
  // face without checking it again.
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(ft.ok()) << "the font file " << ui::text::kRegularFontPath << " is missing";
  }
  // This uses EXPECT because an ASSERT can't stand in a function that returns a value. After a
  // failed call the test goes on with whatever the rectangle holds, zeros unless the call wrote to
  // it.
  static Rect best(ControlRef c, SInt16* baseline = nullptr) {
    Rect r{};
    SInt16 b = 0;
    EXPECT_EQ(noErr, GetBestControlRect(c, &r, &b));
    if (baseline) *baseline = b;
    return r;
  }
  static int width(const Rect& r) { return r.right - r.left; }
  static int height(const Rect& r) { return r.bottom - r.top; }
  FreeTypeReference ft;
};

// The same text in two encodings: the narrow one goes to the controls, the UTF-16 one to FreeType.
// "Größe" has seven UTF-8 bytes but must measure as five characters.
struct TextCase {
  const char* text;
  std::u16string utf16;
};

class TextWidthTest : public MetricsTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextWidthTest, EachKindAddsItsPaddingToTheMeasuredText) {
  const TextCase& c = GetParam();
  double text = ft.width(c.utf16, 13);
  Str title(c.text);
  // The order is top, left, bottom, right, so each control starts 20 wide. For a text measuring 50
  // the label must answer 50, the push button 78, and the check box and radio button 72, whatever
  // their present width.
  Rect r = rect(30, 40, 50, 60);
  ControlRef push = nullptr, check = nullptr, label = nullptr, radio = nullptr;
  ASSERT_EQ(noErr, CreatePushButtonControl(window, &r, title, &push));
  ASSERT_EQ(noErr, CreateCheckBoxControl(window, &r, title, 0, true, &check));
  ASSERT_EQ(noErr, CreateRadioButtonControl(window, &r, title, 0, true, &radio));
  ASSERT_EQ(noErr, CreateStaticTextControl(window, &r, title, nullptr, &label));
  EXPECT_EQ(text, width(best(label)));
  EXPECT_EQ(text + 28, width(best(push)));
  EXPECT_EQ(text + 22, width(best(check)));
  EXPECT_EQ(text + 22, width(best(radio)));
  EXPECT_EQ(20, height(best(push)));
  EXPECT_EQ(ft.lineHeight(13), height(best(label)));
  // Only the size is computed; the corner stays where the control already is.
  Rect placed = best(push);
  EXPECT_EQ(30, placed.top);
  EXPECT_EQ(40, placed.left);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextWidthTest,
                         ::testing::Values(TextCase{"OK", u"OK"}, TextCase{"Cancel", u"Cancel"},
                                           TextCase{"Paper Type Label", u"Paper Type Label"},
                                           TextCase{"Größe", u"Größe"}, TextCase{"Wi", u"Wi"}));

TEST_F(MetricsTest, TheSmallSystemFontMeasuresAtElevenPoints) {
  ControlFontStyleRec style{};
  style.flags = kControlUseFontMask;
  style.font = kControlFontSmallSystemFont;
  Rect r = rect(0, 0, 20, 20);
  ControlRef label = nullptr;
  ASSERT_EQ(noErr, CreateStaticTextControl(window, &r, Str("Number in Sequence:"), &style, &label));
  EXPECT_EQ(ft.width(u"Number in Sequence:", 11), width(best(label)));
  EXPECT_EQ(ft.lineHeight(11), height(best(label)));
  // Only the size flag is set now, though style.font still holds the small font. The width must
  // follow the 20 points.
  style.flags = kControlUseSizeMask;
  style.size = 20;
  ASSERT_EQ(noErr, SetControlFontStyle(label, &style));
  EXPECT_EQ(ft.width(u"Number in Sequence:", 20), width(best(label)));
}

TEST_F(MetricsTest, MultiLineTextTakesTheWidestLineAndOneLineHeightPerLine) {
  Rect r = rect(0, 0, 20, 20);
  ControlRef label = nullptr;
  ASSERT_EQ(noErr, CreateStaticTextControl(window, &r, Str("short\nthe longest line\nmid"), nullptr, &label));
  Rect b = best(label);
  EXPECT_EQ(ft.width(u"the longest line", 13), width(b));
  // Each line's height is rounded up before it is multiplied: a height of 15.2 gives 3 * 16 = 48,
  // not 46.
  EXPECT_EQ(3 * ft.lineHeight(13), height(b));
  SInt16 h = 0;
  ASSERT_EQ(noErr, GetControlData(label, 0, kControlStaticTextTextHeightTag, sizeof h, &h, nullptr));
  EXPECT_EQ(height(b), h);
}

TEST_F(MetricsTest, APopupMeasuresItsWidestItemAndItsArrow) {
  Rect r = rect(0, 0, 20, 20);
  ControlRef popup = nullptr;
  ASSERT_EQ(noErr, CreatePopupButtonControl(window, &r, nullptr, 0, false, 0, 0, 0, &popup));
  MenuRef m = nullptr;
  GetControlData(popup, 0, kControlPopupButtonMenuHandleTag, sizeof m, &m, nullptr);
  // The items arrive after the popup was created, so the measurement has to read the menu as it is
  // now.
  AppendMenuItemTextWithCFString(m, Str("A4"), 0, 0, nullptr);
  AppendMenuItemTextWithCFString(m, Str("Tabloid Extra"), 0, 0, nullptr);
  EXPECT_EQ(ft.width(u"Tabloid Extra", 13) + 38, width(best(popup)));
}

TEST_F(MetricsTest, TheBaselineLiesInsideTheRectangle) {
  ControlRef push = pushButton("OK");
  SInt16 baseline = 0;
  Rect b = best(push, &baseline);
  // The offset counts upwards from the bottom edge and is therefore negative: in a button 20 high
  // it lies between -19 and -1.
  EXPECT_LT(baseline, 0);
  EXPECT_GT(baseline, -height(b));
}

TEST_F(MetricsTest, KindsWithoutTextAnswerTheirOwnSize) {
  ControlRef p = pane(rect(5, 6, 55, 106));
  Rect b = best(p);
  EXPECT_EQ(100, width(b));
  EXPECT_EQ(50, height(b));
  ControlRef sep = nullptr;
  Rect r = rect(0, 0, 2, 300);
  ASSERT_EQ(noErr, CreateSeparatorControl(window, &r, &sep));
  EXPECT_EQ(300, width(best(sep)));
}

TEST_F(MetricsTest, AViewCanAnswerItsOwnOptimalBounds) {
  ControlRef p = pane(rect(5, 6, 55, 106));
  struct Optimal {
    static OSStatus handle(EventHandlerCallRef, EventRef e, void*) {
      // The handler's rectangle sits at the origin, 17 high and 33 wide. Only its size is taken:
      // the top of the result is still the pane's own 5.
      Rect r = {0, 0, 17, 33};
      SInt16 baseline = -4;
      SetEventParameter(e, kEventParamControlOptimalBounds, typeQDRectangle, sizeof r, &r);
      SetEventParameter(e, kEventParamControlOptimalBaselineOffset, typeSInt16, sizeof baseline, &baseline);
      return noErr;
    }
  };
  EventTypeSpec s = spec(kEventClassControl, kEventControlGetOptimalBounds);
  ASSERT_EQ(noErr, InstallControlEventHandler(p, Optimal::handle, 1, &s, nullptr, nullptr));
  SInt16 baseline = 0;
  Rect b = best(p, &baseline);
  EXPECT_EQ(5, b.top);
  EXPECT_EQ(33, width(b));
  EXPECT_EQ(17, height(b));
  EXPECT_EQ(-4, baseline);
}

}  // namespace
