// The bundle's artwork: every picture of the generator's table is in the
// built bundle under its exact name, loads through the platform's own image
// calls at its size, and shows what its name says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/cf.h"
#include "platform/graphics.h"
#include "platform/graphics/GraphicsImpl.h"
#include "tools/artwork/Artwork.h"

namespace {

using artwork::Artwork;
using artwork::Format;
namespace fs = std::filesystem;

// Ends in a slash so that a picture's file name can be appended directly. ORVEL_BUNDLE_DIR has to
// be a string the build defines.
const std::string kResources = std::string(ORVEL_BUNDLE_DIR) + "/Contents/Resources/";

// Compares the whole name, case included. The pointer refers into the table itself, so the caller
// must not free it; it is null when no picture has that name.
const Artwork* find(const std::string& name) {
  for (const Artwork& a : artwork::table())
    if (a.name == name) return &a;
  return nullptr;
}

// A failed read is recorded but does not stop the test: an ASSERT macro needs a function that
// returns void, and this one returns the bytes. Callers carry on with whatever was read.
std::vector<uint8_t> readBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(graphics::readFile(path, bytes)) << path;
  return bytes;
}

// The record starts zeroed and at most size - 1 characters are copied, so the path stays
// null-terminated. A path that does not fit is cut short, so the bundle's folder has to be short
// enough.
FSSpec specFor(const std::string& path) {
  FSSpec spec{};
  std::strncpy(spec.path, path.c_str(), sizeof spec.path - 1);
  return spec;
}

// The picture as the product's readers decode it from the bundle.
graphics::Pixels decoded(const std::string& name) {
  // As in readBytes, a decoding failure is only recorded, so a caller that indexes the pixels
  // relies on the decode having worked.
  graphics::Pixels pixels;
  const std::vector<uint8_t> bytes = readBytes(kResources + name);
  EXPECT_EQ(graphics::decodeImage(bytes, pixels), graphics::DecodeStatus::ok) << name;
  return pixels;
}

// Readers turn the fractions into pixel bounds by truncation and leave the end out. On a picture
// 64 pixels wide, 0 to 0.35 is 22.4, cut to 22, so columns 0 to 21. Two regions that share a
// border therefore never share a pixel. Values must stay within 0 to 1.
struct Region {
  double x0, y0, x1, y1;  // fractions of the picture
};

uint8_t alpha(uint32_t p) { return uint8_t(p >> 24); }
// Integer weights of 3, 6 and 1 tenths for red, green and blue: white gives 2550 / 10 = 255, pure
// red 765 / 10 = 76. Alpha is ignored, so callers test it separately.
int luminance(uint32_t p) { return (int((p >> 16) & 0xFF) * 3 + int((p >> 8) & 0xFF) * 6 + int(p & 0xFF)) / 10; }
// The alpha test comes with the luminance test because a fully transparent pixel of value 0 has
// luminance 0 and would otherwise count as dark. Pure red, at 76, is still dark under the limit of
// 80.
bool dark(uint32_t p) { return alpha(p) >= 128 && luminance(p) < 80; }

// The test is a plain function pointer, so only a free function or a lambda without captures can
// be passed.
int countIn(const graphics::Pixels& px, Region r, bool (*test)(uint32_t)) {
  int n = 0;
  for (uint32_t y = uint32_t(r.y0 * px.height); y < uint32_t(r.y1 * px.height); ++y)
    for (uint32_t x = uint32_t(r.x0 * px.width); x < uint32_t(r.x1 * px.width); ++x)
      if (test(px.argb[size_t(y) * px.width + x])) ++n;
  return n;
}

// With an even size there is no middle pixel, and this takes the one just right of and below the
// middle: index 24 of 48. The picture must have at least one pixel.
uint32_t centre(const graphics::Pixels& px) { return px.argb[size_t(px.height / 2) * px.width + px.width / 2]; }

// GoogleTest accepts only letters, digits and underscores in parameter names. Different files can
// end up alike: "Paper_Pre-CutTab_White.gif" and "Paper_Pre-CutTab-White.gif" both become
// "Paper_Pre_CutTab_White_gif". Suites where that can happen, or where a name repeats, add the
// index. The cast is needed because isalnum is undefined for negative char values.
std::string testName(const std::string& name) {
  std::string s;
  for (char c : name) s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return s;
}

// ------------------------------------------------------------ every picture

class EveryPicture : public ::testing::TestWithParam<size_t> {
 protected:
  // The parameter is an index into the table, not a copy of the entry, so it means the same
  // picture only while the table keeps its order.
  const Artwork& art() const { return artwork::table()[GetParam()]; }
  std::string path() const { return kResources + art().name; }
};

// The leading index keeps the names unique even where testName makes two file names equal.
std::string pictureName(const ::testing::TestParamInfo<size_t>& info) {
  return std::to_string(info.param) + "_" + testName(artwork::table()[info.param].name);
}

// The caller owns the returned URL and must release it. The final false says that the path is a
// file, not a folder.
CFURLRef urlFor(const std::string& path) {
  return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                 CFIndex(path.size()), false);
}

// Each format goes through its own loading calls first, then all of them through the image source.
// The expected size comes from the table, so a picture encoded at another size fails even if it
// loads.
TEST_P(EveryPicture, IsInTheBundleAndLoadsAtItsSize) {
  ASSERT_TRUE(fs::is_regular_file(path())) << path();
  const FSSpec spec = specFor(path());
  const size_t w = size_t(art().width), h = size_t(art().height);
  // The smart pointer releases the URL on every way out, including the early return that a failed
  // ASSERT makes.
  const std::unique_ptr<const void, decltype(&CFRelease)> url(urlFor(path()), CFRelease);
  switch (art().format) {
    case Format::png: {
      CGDataProviderRef provider = CGDataProviderCreateWithURL(CFURLRef(url.get()));
      ASSERT_NE(provider, nullptr);
      CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault);
      // Released before the image is checked, so that a failed assertion below does not leak the
      // provider.
      CGDataProviderRelease(provider);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(CGImageGetWidth(image), w);
      EXPECT_EQ(CGImageGetHeight(image), h);
      CGImageRelease(image);
      break;
    }
    case Format::gif: {
      // The way DrawImage opens a picture.
      ComponentInstance gi = nullptr;
      ASSERT_EQ(GetGraphicsImporterForFileWithFlags(&spec, &gi, kDontUseValidateToFindGraphicsImporter), noErr);
      Rect bounds{};
      EXPECT_EQ(GraphicsImportGetNaturalBounds(gi, &bounds), noErr);
      // The size is the difference of the edges, so the check does not depend on the rectangle
      // starting at 0, 0.
      EXPECT_EQ(size_t(bounds.right - bounds.left), w);
      EXPECT_EQ(size_t(bounds.bottom - bounds.top), h);
      CloseComponent(gi);
      break;
    }
    case Format::icns: {
      IconFamilyHandle family = nullptr;
      ASSERT_EQ(ReadIconFile(&spec, &family), noErr);
      IconRef icon = nullptr;
      // A handle is a pointer to a pointer: the single dereference gives the family's data, and
      // the handle itself gives the size. Both are needed before the handle is disposed of.
      EXPECT_EQ(GetIconRefFromIconFamilyPtr(*family, GetHandleSize(reinterpret_cast<Handle>(family)), &icon), noErr);
      // This check is an EXPECT and the null check comes after the disposal, so the handle is
      // freed whether or not an icon was made.
      DisposeHandle(reinterpret_cast<Handle>(family));
      ASSERT_NE(icon, nullptr);
      ReleaseIconRef(icon);
      std::vector<graphics::IconMember> members;
      ASSERT_EQ(graphics::readIconFamily(readBytes(path()), members), graphics::DecodeStatus::ok);
      std::vector<uint32_t> sides;
      for (const auto& m : members) sides.push_back(m.side);
      // The comparison covers order as well as content: the members must be read back as 16, 32
      // and then the table's width, which for an icon family is its largest side. A missing, extra
      // or reordered member fails.
      EXPECT_EQ(sides, (std::vector<uint32_t>{16, 32, uint32_t(w)}));
      break;
    }
  }
  // The image-source service loads every kind.
  CGImageSourceRef source = CGImageSourceCreateWithURL(CFURLRef(url.get()), nullptr);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(CGImageSourceGetStatus(source), kCGImageStatusComplete);
  CFRelease(source);
}

TEST_P(EveryPicture, ShowsSomething) {
  const graphics::Pixels px = decoded(art().name);
  std::set<uint32_t> colours(px.argb.begin(), px.argb.end());
  // A blank picture must consist of pixels that are exactly 0, so a transparent pixel with
  // leftover colour bits fails too. The early return is needed because the checks below demand the
  // opposite.
  if (art().recipe.kind == artwork::Kind::blank) {
    EXPECT_EQ(colours, std::set<uint32_t>{0u}) << "a blank picture is fully transparent";
    return;
  }
  // Two distinct values rule out a picture of one flat colour, and the count after it demands at
  // least one fully opaque pixel, so a picture made only of faint pixels fails as well.
  EXPECT_GE(colours.size(), 2u);
  EXPECT_GT(std::count_if(px.argb.begin(), px.argb.end(), [](uint32_t p) { return alpha(p) == 255; }), 0);
}

// The whole file is compared byte for byte, so a change in the encoding alone, with the same
// pixels, also means that the bundle has to be built again.
TEST_P(EveryPicture, BundleFileIsWhatTheGeneratorMakesNow) {
  // A stale bundle (the generator changed, the pictures did not) fails here;
  // so does a generator whose output varies from run to run.
  EXPECT_EQ(readBytes(path()), artwork::encode(art()));
}

// The range leaves its end out, so the indices run from 0 to size - 1 and a new table entry is
// tested without any change here.
INSTANTIATE_TEST_SUITE_P(Table, EveryPicture, ::testing::Range<size_t>(0, artwork::table().size()), pictureName);

// ------------------------------------------------------------ names

// Names the product asks for that are easy to "correct" by mistake.
TEST(ArtworkNames, KeepTheProductsExactSpelling) {
  for (const char* name : {"Paper_Overlay-LablesHeavyweight.gif", "Mimic_TQ_Lumora_4255_4280 HC Standard.gif",
                           "Mimic_TQ_Lumora_4255_4280_HC Standard+KNQ.gif", "ProductionFinishing_BKlt_Fold&Stple.gif",
                           "ProductionFinishing_Bklt_Fold&Stpl_Layout.gif", "Paper_Pre-CutTab_White.gif",
                           "Paper_Pre-CutTab-White.gif", "SpclPgs_InsertsOptions-AfterPage(s).gif",
                           "ImageOptions_HighlightColor_ImgType_Text&Graphics.gif", "OutputColor_BlackandWhite.gif",
                           "ButtonGraphic_MacUp.png", "ButtonGraphic_MacDown.png", "C_Fold.gif", "image.gif"}) {
    // Both checks are needed: the lookup compares case exactly, which a file test does not on a
    // case-insensitive volume, while the file test shows that the picture really reached the
    // bundle.
    EXPECT_NE(find(name), nullptr) << name;
    EXPECT_TRUE(fs::is_regular_file(kResources + name)) << name;
  }
  // Corrected spellings would hide a product that asks for the right one.
  for (const char* name : {"Paper_Overlay-LabelsHeavyweight.gif", "ProductionFinishing_Bklt_Fold&Stple.gif"})
    EXPECT_EQ(find(name), nullptr) << name;
}

struct NamePattern {
  // Becomes the test's name through testName, so it must stay distinct from the others: "stock
  // icon bases" turns into "stock_icon_bases".
  const char* what;
  std::vector<std::string> names;
};
// GoogleTest finds PrintTo through the argument's type, so it must stay in the same namespace as
// the struct. It gives failures a readable parameter; the other PrintTo functions here do the
// same.
void PrintTo(const NamePattern& p, std::ostream* os) { *os << p.what; }

// Joins each entry of a with each entry of b, a varying slowest. For the hole punch pictures, 3
// counts by 4 edges give 12 names, the first being "ProductionFinishing_2Hp_LT.gif". If either
// list is empty there are no names.
std::vector<std::string> cross(const std::string& prefix, const std::vector<std::string>& a, const std::string& mid,
                               const std::vector<std::string>& b, const std::string& suffix) {
  std::vector<std::string> out;
  for (const auto& x : a)
    for (const auto& y : b) out.push_back(prefix + x + mid + y + suffix);
  return out;
}

// This list and the two after it must stay above kPatterns: objects at namespace scope in one
// source file are initialised in order of definition, and kPatterns reads them while it is being
// built.
const std::vector<std::string> kPaperColours = {"Blue", "Yellow", "Green", "Pink",  "Clear", "Buff",
                                                "Goldenrod", "Red", "Ivory", "Gray", "Orange", "White"};
// With the two prefixes in kPatterns these 15 names make 30 preview pictures.
const std::vector<std::string> kInkNames = {"Red",   "Green", "Blue", "Cyan",   "Magenta", "Yellow", "Cardinal", "Royal",
                                            "Black", "Ruby",  "Violet", "Brown", "Custom", "UseLoaded", "PrnDef"};
// The codes stand for whole edges: holeCases pairs LT with the left edge, TR with the top, BL with
// the bottom and RB with the right.
const std::vector<std::string> kEdges = {"LT", "TR", "BL", "RB"};

// Names the product builds from parts: every combination is a picture.
const NamePattern kPatterns[] = {
    {"stock icon bases", cross("Paper_", {"Envelope", "FullCutTab", "Pre-CutTab", "Reloaded", "Plain"}, "-",
                               kPaperColours, ".gif")},
    {"stock icon custom overlays", cross("Paper_Overlay-Custom", {"1", "2", "3", "4", "5", "6", "7"}, "", {""}, ".gif")},
    {"highlight colour previews",
     cross("ImageOptions_HighlightColor_", {"DocColor", "PrintedColor"}, "_", kInkNames, ".gif")},
    {"hole punch pictures", cross("ProductionFinishing_", {"2Hp", "3Hp", "4Hp"}, "_", kEdges, ".gif")},
    {"mimic hole punch pictures",
     cross("ProductionFinishing_MultiFin_Mimic_", {"2Hp", "3Hp", "4Hp"}, "_", kEdges, ".gif")},
    {"staple pictures", cross("ProductionFinishing_", {"2St", "CtSt"}, "_", kEdges, ".gif")},
    {"corner staple pictures",
     cross("ProductionFinishing_", {"1St", "MultiFin_Mimic_1St"}, "_", {"TLTR", "BLTL", "TRBR", "BRBL"}, ".gif")},
};

class ArtworkPattern : public ::testing::TestWithParam<NamePattern> {};

TEST_P(ArtworkPattern, EveryCombinationIsAPicture) {
  // The checks do not stop at the first failure, so one run lists every missing combination of the
  // pattern.
  for (const std::string& name : GetParam().names) {
    EXPECT_NE(find(name), nullptr) << name;
    EXPECT_TRUE(fs::is_regular_file(kResources + name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Names, ArtworkPattern, ::testing::ValuesIn(kPatterns),
                         [](const auto& info) { return testName(info.param.what); });

// ------------------------------------------------------------ layering

// Marks are drawn centred over a base picture: they must have its size, and
// leave most of it visible.
struct Layer {
  // Looked up by exact name, so it has to be a picture of the table.
  const char* base;
  const char* prefix;  // every picture of the table with this prefix
  // Matched anywhere in the name, not only at its start; null when nothing is left out.
  const char* except;  // ... but these (full pictures of another size)
};
void PrintTo(const Layer& l, std::ostream* os) { *os << l.prefix; }

// A prefix may appear again with another base: the two-staple marks are checked over both the
// normal page and the half-sheet Z fold.
const Layer kLayers[] = {
    {"Paper_Plain-White.gif", "Paper_Overlay-", nullptr},
    {"ProductionFinishing_Normal.gif", "ProductionFinishing_1St_", nullptr},
    {"ProductionFinishing_Normal.gif", "ProductionFinishing_2St_", nullptr},
    {"ProductionFinishing_Normal.gif", "ProductionFinishing_CtSt_", nullptr},
    {"ProductionFinishing_Normal.gif", "ProductionFinishing_2Hp_", nullptr},
    {"ProductionFinishing_Normal.gif", "ProductionFinishing_3Hp_", nullptr},
    {"ProductionFinishing_Normal.gif", "ProductionFinishing_4Hp_", nullptr},
    {"ProductionFinishing_Normal.gif", "ProductionFinishing_Bnd_", nullptr},
    {"ProductionFinishing_ZFold_HalfSheet-LeftBind.gif", "ProductionFinishing_2St_", nullptr},
    {"ProductionFinishing_MultiFin_Mimic_Paper.gif", "ProductionFinishing_MultiFin_Mimic_", "ZFoldHalfSheet"},
    {"image.gif", "CoilPunch_", nullptr},
};

class ArtworkLayer : public ::testing::TestWithParam<Layer> {};

TEST_P(ArtworkLayer, MarksHaveTheBasesSizeAndLeaveItVisible) {
  const Artwork* base = find(GetParam().base);
  ASSERT_NE(base, nullptr);
  const graphics::Pixels under = decoded(base->name);
  // Counts the pictures tested, so that a prefix that matches nothing fails at the end instead of
  // passing without a check.
  int marks = 0;
  for (const Artwork& a : artwork::table()) {
    // A base can carry the prefix of its own marks, as
    // "ProductionFinishing_MultiFin_Mimic_Paper.gif" does. It must be skipped, since an opaque
    // page compared with itself would hide everything.
    if (!a.name.starts_with(GetParam().prefix) || a.name == base->name) continue;
    if (GetParam().except && a.name.find(GetParam().except) != std::string::npos) continue;
    ++marks;
    EXPECT_EQ(a.width, base->width) << a.name;
    EXPECT_EQ(a.height, base->height) << a.name;
    const graphics::Pixels px = decoded(a.name);
    // One index addresses both pictures below, so the buffers must be equally long; other pictures
    // are left out of the comparison.
    if (px.argb.size() != under.argb.size()) continue;
    // Of the base's drawn pixels, a good part still shows through the mark.
    size_t drawn = 0, showing = 0;
    // Only fully opaque pixels of the base count as drawn, and only a mark pixel with alpha 0 lets
    // one show. Of 900 drawn pixels, more than 300 must show; exactly 300 fails. A base with no
    // opaque pixel fails too, as 0 is not greater than 0.
    for (size_t i = 0; i < px.argb.size(); ++i)
      if (alpha(under.argb[i]) == 255) ++drawn, showing += alpha(px.argb[i]) == 0;
    EXPECT_GT(double(showing), double(drawn) / 3) << a.name << " hides the picture beneath it";
  }
  EXPECT_GT(marks, 0);
}

// The index is required here because the same prefix occurs in more than one row, and parameter
// names must be unique.
INSTANTIATE_TEST_SUITE_P(Marks, ArtworkLayer, ::testing::ValuesIn(kLayers),
                         [](const auto& info) { return testName(info.param.prefix) + std::to_string(info.index); });

// ------------------------------------------------------------ what the pictures show

// A mark belongs where its name puts it on the portrait page: dark pixels
// in the named region, none in the opposite one.
struct Placement {
  const char* name;
  Region marked;
  Region clear;
};
void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

// The four quarters cover the whole picture without overlap. The edge strips do not: kLeft and
// kRight leave the columns between 0.35 and 0.65 to neither, and kTop and kBottom leave the rows
// between 0.3 and 0.7.
constexpr Region kTopLeft{0, 0, 0.5, 0.5}, kTopRight{0.5, 0, 1, 0.5}, kBottomLeft{0, 0.5, 0.5, 1},
    kBottomRight{0.5, 0.5, 1, 1}, kLeft{0, 0, 0.35, 1}, kRight{0.65, 0, 1, 1}, kTop{0, 0, 1, 0.3},
    kBottom{0, 0.7, 1, 1};
// The middle of an edge, and the ends of that edge.
constexpr Region kLeftMiddle{0, 0.4, 0.35, 0.6}, kLeftEnds{0, 0, 0.35, 0.38}, kTopMiddle{0.35, 0, 0.65, 0.3},
    kTopEnds{0, 0, 0.33, 0.3};

// The clear region need not be the opposite side. The last three rows name a stretch of the same
// edge, which is how a centred staple is told from one near a corner.
const Placement kPlacements[] = {
    {"ProductionFinishing_1St_TLTR.gif", kTopLeft, kBottomRight},
    {"ProductionFinishing_1St_BLTL.gif", kBottomLeft, kTopRight},
    {"ProductionFinishing_1St_TRBR.gif", kTopRight, kBottomLeft},
    {"ProductionFinishing_1St_BRBL.gif", kBottomRight, kTopLeft},
    {"ProductionFinishing_2St_LT.gif", kLeft, kRight},
    {"ProductionFinishing_2St_RB.gif", kRight, kLeft},
    {"ProductionFinishing_2St_TR.gif", kTop, kBottom},
    {"ProductionFinishing_2St_BL.gif", kBottom, kTop},
    {"ProductionFinishing_CtSt_LT.gif", kLeft, kRight},
    {"ProductionFinishing_CtSt_TR.gif", kTop, kBottom},
    {"ProductionFinishing_CtSt_BL.gif", kBottom, kTop},
    {"ProductionFinishing_CtSt_RB.gif", kRight, kLeft},
    {"ProductionFinishing_Bnd_LT.gif", kLeft, kRight},
    {"ProductionFinishing_Bnd_RB.gif", kRight, kLeft},
    {"ProductionFinishing_MultiFin_Mimic_1St_TLTR.gif", kTopLeft, kBottomRight},
    {"ProductionFinishing_MultiFin_Mimic_1St_BRBL.gif", kBottomRight, kTopLeft},
    {"ProductionFinishing_MultiFin_Mimic_2St_TR.gif", kTop, kBottom},
    {"ProductionFinishing_MultiFin_Mimic_CtSt_RB.gif", kRight, kLeft},
    {"CoilPunch_LT.gif", kLeft, kRight},
    {"CoilPunch_RB.gif", kRight, kLeft},
    // A centre staple sits at the middle of its edge, not towards a corner.
    {"ProductionFinishing_CtSt_LT.gif", kLeftMiddle, kLeftEnds},
    {"ProductionFinishing_CtSt_TR.gif", kTopMiddle, kTopEnds},
    {"ProductionFinishing_MultiFin_Mimic_CtSt_LT.gif", kLeftMiddle, kLeftEnds},
};

class ArtworkPlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(ArtworkPlacement, MarkIsWhereTheNameSays) {
  const graphics::Pixels px = decoded(GetParam().name);
  // The limits are uneven on purpose of the check: at least four dark pixels are needed in the
  // marked region, but a single one in the clear region fails.
  EXPECT_GT(countIn(px, GetParam().marked, dark), 3) << "no mark in the named place";
  EXPECT_EQ(countIn(px, GetParam().clear, dark), 0) << "a mark in the opposite place";
}

// Some pictures are listed twice with different regions, such as
// "ProductionFinishing_CtSt_LT.gif", so the index keeps their test names apart.
INSTANTIATE_TEST_SUITE_P(Finishing, ArtworkPlacement, ::testing::ValuesIn(kPlacements), [](const auto& info) {
  return testName(info.param.name) + "_" + std::to_string(info.index);
});

// A corner staple lies across its corner: at right angles to the line from
// the corner to the page's centre.
struct CornerStaple {
  const char* name;
  bool rising;  // "/" (top left, bottom right) rather than "\"
};
void PrintTo(const CornerStaple& c, std::ostream* os) { *os << c.name; }

// Opposite corners share a slope: top left and bottom right rise, top right and bottom left fall.
const CornerStaple kCornerStaples[] = {
    {"ProductionFinishing_1St_TLTR.gif", true},  {"ProductionFinishing_1St_BRBL.gif", true},
    {"ProductionFinishing_1St_TRBR.gif", false}, {"ProductionFinishing_1St_BLTL.gif", false},
    {"OfficeFinishing_1St.gif", true},
};

class ArtworkCornerStaple : public ::testing::TestWithParam<CornerStaple> {};

TEST_P(ArtworkCornerStaple, LiesAcrossTheCorner) {
  const graphics::Pixels px = decoded(GetParam().name);
  // The covariance of the staple's pixel coordinates: negative for "/" (y
  // falls as x grows, rows counted downwards), positive for "\".
  double n = 0, sx = 0, sy = 0, sxy = 0;
  for (uint32_t y = 0; y < px.height; ++y)
    for (uint32_t x = 0; x < px.width; ++x) {
      const uint32_t p = px.argb[size_t(y) * px.width + x];
      // The limit of 40 is stricter than the one in dark(), which would let in pixels up to 79.
      if (alpha(p) < 128 || luminance(p) > 40) continue;  // the staple only, not the page outline
      n += 1, sx += x, sy += y, sxy += double(x) * y;
    }
  // Stops the test when there are too few pixels to give a direction, which also keeps the
  // divisions below from dividing by zero.
  ASSERT_GT(n, 3);
  // Mean of the products minus product of the means. For "/" with pixels (0,2), (1,1), (2,0) the
  // sums are 3, 3 and 1, giving 1/3 - 1 = -0.67; for "\" with (0,0), (1,1), (2,2) the product sum
  // is 5, giving 5/3 - 1 = +0.67.
  const double covariance = sxy / n - (sx / n) * (sy / n);
  if (GetParam().rising)
    EXPECT_LT(covariance, 0);
  else
    EXPECT_GT(covariance, 0);
}

INSTANTIATE_TEST_SUITE_P(Finishing, ArtworkCornerStaple, ::testing::ValuesIn(kCornerStaples),
                         [](const auto& info) { return testName(info.param.name); });

// Punched holes: as many as the name says, along the named edge.
int holesAlong(const graphics::Pixels& px, Region r) {
  // Connected groups of hole pixels (opaque, mid gray) inside the region.
  auto isHole = [&](uint32_t x, uint32_t y) {
    const uint32_t p = px.argb[size_t(y) * px.width + x];
    // Has no lower limit on luminance, so a black mark inside the region would be counted as a
    // hole as well.
    return alpha(p) >= 128 && luminance(p) < 200;
  };
  // One flag per pixel of the whole picture, so it shares its index with argb although only the
  // region is visited.
  std::vector<bool> seen(px.argb.size());
  int groups = 0;
  const uint32_t x0 = uint32_t(r.x0 * px.width), x1 = uint32_t(r.x1 * px.width);
  const uint32_t y0 = uint32_t(r.y0 * px.height), y1 = uint32_t(r.y1 * px.height);
  for (uint32_t y = y0; y < y1; ++y)
    for (uint32_t x = x0; x < x1; ++x) {
      // An unvisited hole pixel found by the scan belongs to a new group; the fill below then
      // marks the rest of that group, so later pixels of the same hole are passed over.
      if (seen[size_t(y) * px.width + x] || !isHole(x, y)) continue;
      ++groups;
      std::vector<std::pair<uint32_t, uint32_t>> todo{{x, y}};
      // Pixels are marked when they are pushed, not when they are popped, so none enters the list
      // twice.
      seen[size_t(y) * px.width + x] = true;
      while (!todo.empty()) {
        // Copies the pair, which must happen before pop_back destroys the element.
        auto [cx, cy] = todo.back();
        todo.pop_back();
        // Only side neighbours are joined: two hole pixels that touch at a corner alone count as
        // separate groups.
        const std::pair<int, int> steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (auto [dx, dy] : steps) {
          // Signed 64-bit arithmetic makes a step left of column 0 come out as -1, which the
          // bounds check rejects; in uint32_t it would wrap to a huge number.
          const int64_t nx = int64_t(cx) + dx, ny = int64_t(cy) + dy;
          // The fill stays inside the region, so a hole that crosses its border is counted by the
          // part within it.
          if (nx < x0 || ny < y0 || nx >= x1 || ny >= y1) continue;
          const size_t i = size_t(ny) * px.width + size_t(nx);
          if (seen[i] || !isHole(uint32_t(nx), uint32_t(ny))) continue;
          seen[i] = true;
          todo.push_back({uint32_t(nx), uint32_t(ny)});
        }
      }
    }
  return groups;
}

struct HoleCase {
  std::string name;
  int holes;
  Region edge;
  Region opposite;
};
void PrintTo(const HoleCase& c, std::ostream* os) { *os << c.name; }

// Builds 2 prefixes by 3 counts by 4 edges, 24 cases. The number n goes into both the file name
// and the expected count, so the two cannot disagree.
std::vector<HoleCase> holeCases() {
  std::vector<HoleCase> cases;
  const std::pair<const char*, std::pair<Region, Region>> edges[] = {
      {"LT", {kLeft, kRight}}, {"TR", {kTop, kBottom}}, {"BL", {kBottom, kTop}}, {"RB", {kRight, kLeft}}};
  for (const char* prefix : {"ProductionFinishing_", "ProductionFinishing_MultiFin_Mimic_"})
    for (int n = 2; n <= 4; ++n)
      for (auto [code, regions] : edges)
        cases.push_back({std::string(prefix) + std::to_string(n) + "Hp_" + code + ".gif", n, regions.first,
                         regions.second});
  return cases;
}

class ArtworkHoles : public ::testing::TestWithParam<HoleCase> {};

TEST_P(ArtworkHoles, CountAndEdgeMatchTheName) {
  const graphics::Pixels px = decoded(GetParam().name);
  // The count is exact, so two holes that run together or one that breaks into pieces fails, not
  // just a missing hole.
  EXPECT_EQ(holesAlong(px, GetParam().edge), GetParam().holes);
  EXPECT_EQ(holesAlong(px, GetParam().opposite), 0);
}

INSTANTIATE_TEST_SUITE_P(Punch, ArtworkHoles, ::testing::ValuesIn(holeCases()),
                         [](const auto& info) { return testName(info.param.name); });

// Stock icons show the paper's colour: each colour's plain sheet is near its
// colour, and no two colours come out alike (the GIF palette keeps ivory
// apart from white, goldenrod from orange).
struct PaperColour {
  // Also the colour part of the file name, so its spelling must match the one in kPaperColours.
  const char* colour;
  uint8_t r, g, b;
};
void PrintTo(const PaperColour& c, std::ostream* os) { *os << c.colour; }

// "Clear" is in kPaperColours but has no row here, so its shade is not compared with a fixed
// value.
const PaperColour kPaperColourCases[] = {
    {"White", 255, 255, 255}, {"Blue", 150, 195, 240},     {"Yellow", 255, 240, 120}, {"Green", 160, 220, 150},
    {"Pink", 250, 185, 205},  {"Buff", 235, 215, 160},     {"Goldenrod", 218, 165, 32}, {"Red", 225, 70, 60},
    {"Ivory", 255, 250, 220}, {"Gray", 180, 180, 180},     {"Orange", 250, 160, 60},
};

class ArtworkPaper : public ::testing::TestWithParam<PaperColour> {};

TEST_P(ArtworkPaper, SheetShowsItsColour) {
  for (const char* shape : {"Plain", "Envelope", "Reloaded"}) {
    const std::string name = std::string("Paper_") + shape + "-" + GetParam().colour + ".gif";
    // One pixel stands for the sheet, so the centre of these three shapes must stay free of lines
    // and marks.
    const uint32_t p = centre(decoded(name));
    EXPECT_EQ(alpha(p), 255) << name;
    EXPECT_NEAR(int((p >> 16) & 0xFF), GetParam().r, 20) << name;
    EXPECT_NEAR(int((p >> 8) & 0xFF), GetParam().g, 20) << name;
    EXPECT_NEAR(int(p & 0xFF), GetParam().b, 20) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, ArtworkPaper, ::testing::ValuesIn(kPaperColourCases),
                         [](const auto& info) { return std::string(info.param.colour); });

// The tolerance of 20 in the test above cannot tell close papers apart: ivory's blue may be 200 to
// 240 and white's 235 or more. This test compares the exact centre pixels instead.
TEST(ArtworkPaperColours, NoTwoColoursLookAlike) {
  std::map<uint32_t, std::string> seen;
  for (const std::string& colour : kPaperColours) {
    const std::string name = "Paper_Plain-" + colour + ".gif";
    const uint32_t p = centre(decoded(name));
    // emplace leaves an existing entry alone and returns it, so on a clash the message can name
    // the earlier picture.
    auto [it, fresh] = seen.emplace(p, name);
    EXPECT_TRUE(fresh) << name << " looks like " << it->second;
  }
}

// The opaque part's bounding box.
struct Extent {
  uint32_t w = 0, h = 0;
};
Extent extent(const graphics::Pixels& px) {
  // The minimums start past the last pixel and the maximums at 0, so the first opaque pixel sets
  // all four.
  uint32_t x0 = px.width, y0 = px.height, x1 = 0, y1 = 0;
  for (uint32_t y = 0; y < px.height; ++y)
    for (uint32_t x = 0; x < px.width; ++x)
      if (alpha(px.argb[size_t(y) * px.width + x]) >= 128)
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  // With no opaque pixel x1 stays below x0 and the extent is 0 by 0. Testing x is enough, since x
  // and y are updated together. The + 1 counts both end pixels: one lone pixel gives 1 by 1.
  return x1 >= x0 ? Extent{x1 - x0 + 1, y1 - y0 + 1} : Extent{};
}

TEST(ArtworkShapes, EnvelopesLieAndSheetsStand) {
  const Extent envelope = extent(decoded("Paper_Envelope-White.gif"));
  const Extent sheet = extent(decoded("Paper_Plain-White.gif"));
  EXPECT_GT(envelope.w, envelope.h);
  EXPECT_GT(sheet.h, sheet.w);
}

// Opaque width of the row at fraction f of the height.
uint32_t rowWidth(const graphics::Pixels& px, double f) {
  // The fraction must be below 1, as 1 would give the row after the last. At a height of 64, 0.35
  // is 22.4 and selects row 22.
  const uint32_t y = uint32_t(f * px.height);
  uint32_t n = 0;
  for (uint32_t x = 0; x < px.width; ++x) n += alpha(px.argb[size_t(y) * px.width + x]) >= 128;
  return n;
}

TEST(ArtworkShapes, ShellArrowsPointUpAndDown) {
  const graphics::Pixels up = decoded("ButtonGraphic_MacUp.png");
  const graphics::Pixels down = decoded("ButtonGraphic_MacDown.png");
  // A triangle pointing up widens downwards, so its upper row must be the narrower one; for the
  // arrow pointing down the order is reversed.
  EXPECT_LT(rowWidth(up, 0.35), rowWidth(up, 0.65));
  EXPECT_GT(rowWidth(down, 0.35), rowWidth(down, 0.65));
}

TEST(ArtworkShapes, MirrorPictureIsTheLetterReversed) {
  // The letter's dark pixels: the mirrored one has them where the plain one
  // has none, so the two differ in their left and right halves.
  const graphics::Pixels off = decoded("ImageOptions_InvertImage_Off.gif");
  const graphics::Pixels mirror = decoded("ImageOptions_InvertImage_Mirror.gif");
  // Both halves cover the same rows, 30 to 80 per cent of the height, and each picture is compared
  // only with itself, so the two letters need not match pixel for pixel.
  const int offLeft = countIn(off, {0, 0.3, 0.5, 0.8}, dark), offRight = countIn(off, {0.5, 0.3, 1, 0.8}, dark);
  const int mirLeft = countIn(mirror, {0, 0.3, 0.5, 0.8}, dark), mirRight = countIn(mirror, {0.5, 0.3, 1, 0.8}, dark);
  // The R's stem is on the left; mirrored, on the right.
  EXPECT_GT(offLeft, offRight);
  EXPECT_GT(mirRight, mirLeft);
}

// ------------------------------------------------------------ the generator

class ArtworkGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal. Each test gets a folder of its own.
    char tmpl[] = "/tmp/artwork_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string dir;
};

TEST_F(ArtworkGenerator, WritesEveryPictureAndNothingElse) {
  std::string error;
  // Only dir exists at this point, so writeAll has to create the subfolder. The test stops on
  // failure because the directory iterator below throws when the folder is missing.
  ASSERT_TRUE(artwork::writeAll(dir + "/Resources", error)) << error;
  std::set<std::string> written;
  for (const auto& entry : fs::directory_iterator(dir + "/Resources")) written.insert(entry.path().filename());
  std::set<std::string> names;
  for (const Artwork& a : artwork::table()) names.insert(a.name);
  EXPECT_EQ(written, names) << "a picture is missing or a temporary file was left behind";
}

TEST_F(ArtworkGenerator, ReportsAFolderItCannotMake) {
  const std::string file = dir + "/file";
  // The unnamed stream is destroyed at the end of the statement, so the file is closed before
  // writeAll runs. A plain file where a folder is needed makes creation fail whatever the user's
  // permissions.
  std::ofstream(file) << "x";
  std::string error;
  EXPECT_FALSE(artwork::writeAll(file + "/Resources", error));
  // The message must contain the path concerned, not merely be non-empty.
  EXPECT_NE(error.find(file), std::string::npos) << error;
}

}  // namespace
