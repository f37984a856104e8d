// The artwork cache over a Resources folder made here, and the drawing of
// its pictures into controls.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/graphics/GraphicsTestSupport.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "services/ImageImportManager.h"

namespace {

using namespace gtest_graphics;
namespace fs = std::filesystem;

// Checks how pictures are found by bare file name, kept and drawn into controls. Each test writes
// small one-colour pictures into a Resources folder, makes a manager for it and then asks through
// static calls, which answer only while some manager lives. The colour identifies which file was
// picked, and pointer equality shows that the cached object came back. The drawing tests add a
// window, paint its port in a known colour, draw, and read single pixels to tell picture, erased
// control and untouched background apart.
constexpr uint32_t kYellow = 0xFFFFFF00;

// The caller owns the new string and must release it; the tests wrap it in Owned.
CFStringRef cfs(const std::string& s) {
  return CFStringCreateWithCString(nullptr, s.c_str(), kCFStringEncodingUTF8);
}

// The structure starts zeroed and at most size - 1 bytes are copied, so the path stays terminated;
// a longer path would be cut.
FSRef refFor(const std::string& path) {
  FSRef ref{};
  std::strncpy(ref.path, path.c_str(), sizeof ref.path - 1);
  return ref;
}

// A Resources folder: pictures at the top, in sub-folders at several
// levels, in language folders, one name in three places, a corrupt file
// and an icon family.
class ArtworkTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    setenv("PLATFORM_LOCAL_ROOT", dir_.c_str(), 1);
    resources_ = path("Resources");
    put("Top.png", solidPNG(4, 4, kRed));
    put("finishing/staples/Only_In_Sub.png", solidPNG(6, 2, kGreen));
    // The same name in the shared folder, in a shared sub-folder sorting
    // after the language folder, and in the language folder: the language
    // folder's file wins, whatever the directory order.
    put("Dup.png", solidPNG(2, 2, kRed));
    put("zz/Dup.png", solidPNG(2, 2, kGreen));
    put("English.lproj/Dup.png", solidPNG(2, 2, kBlue));
    // Two language folders: the one sorting last wins.
    put("English.lproj/Lang.png", solidPNG(2, 2, kBlue));
    put("German.lproj/Lang.png", solidPNG(2, 2, kYellow));
    // Starts like a PNG but holds no picture. It still counts as an indexed name, and only the
    // attempt to decode it fails.
    put("Broken.png", Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
    // The family holds a single 16 x 16 element, which is the size topLeftOf plots icons at.
    put("Stock.icns", makeICNS({{'icp4', solidPNG(16, 16, kGreen)}}));
  }
  // Writes below the current resources_ folder, making the sub-folders on the way. Pictures meant
  // to be found must be written before the first manager for that folder is made.
  void put(const std::string& relative, const Bytes& bytes) {
    fs::path p = fs::path(resources_) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Later pictures go into another folder: a folder is indexed once per
  // process, so one indexed already would not show them.
  void useNewFolder(const std::string& name) { resources_ = path(name); }
  // The caller must hold the result for as long as it looks things up: the lookups are static, but
  // answer null once the last manager is gone.
  std::unique_ptr<ImageImportManager> makeManager() {
    return std::make_unique<ImageImportManager>(refFor(resources_));
  }
  std::string resources_;
};

// Which of the three static lookups a row uses: importer component, icon or decoded image.
enum class Lookup { component, icon, image };

struct LookupRow {
  const char* name;
  const char* file;
  Lookup lookup;
  bool found;
  uint32_t colour;  // of the picture's top-left pixel, when found
};

// Lets GoogleTest name the row in failure messages instead of printing its raw bytes.
void PrintTo(const LookupRow& row, std::ostream* os) { *os << row.name << " (" << row.file << ")"; }

class ArtworkLookupTest : public ArtworkTest, public ::testing::WithParamInterface<LookupRow> {};

// The top-left pixel of whatever a lookup answers.
uint32_t topLeftOf(Lookup lookup, CFStringRef name) {
  switch (lookup) {
    case Lookup::image:
      // The image belongs to the cache, so it is not released here, unlike the one created from
      // the importer below.
      return imagePixel(ImageImportManager::imageForFilename(name), 0, 0);
    case Lookup::component: {
      CGImageRef image = nullptr;
      // The importer is the cache's, but the image made from it is new and belongs to this
      // function. A failed import answers 0, which matches none of the expected colours.
      if (GraphicsImportCreateCGImage(ImageImportManager::componentForFilename(name), &image, 0) != noErr) return 0;
      uint32_t p = imagePixel(image, 0, 0);
      CGImageRelease(image);
      return p;
    }
    case Lookup::icon: {
      // An icon has no pixels to read directly, so it is plotted over the whole of a 16 x 16
      // context and the context's corner is read.
      CGContextRef c = graphics::createImageContext(16, 16);
      CGRect r = CGRectMake(0, 0, 16, 16);
      PlotIconRefInContext(c, &r, kAlignNone, kTransformNone, nullptr, kPlotIconRefNormalFlags,
                           ImageImportManager::iconForFilename(name));
      uint32_t p = graphics::contextPixel(c, 0, 0);
      CGContextRelease(c);
      return p;
    }
  }
  return 0;
}

// Answers the bare pointer, so that objects of three different types can be compared for identity
// by one test.
const void* lookUp(Lookup lookup, CFStringRef name) {
  switch (lookup) {
    case Lookup::image:
      return ImageImportManager::imageForFilename(name);
    case Lookup::component:
      return ImageImportManager::componentForFilename(name);
    case Lookup::icon:
      return ImageImportManager::iconForFilename(name);
  }
  return nullptr;
}

// Asks twice in each case. A found name must give the same object again and the row's colour; a
// missing one must give null both times, so the first failure leaves nothing behind that a second
// request could return.
TEST_P(ArtworkLookupTest, FindsByBareNameAndKeepsWhatItHandsOut) {
  const LookupRow& row = GetParam();
  auto manager = makeManager();
  Owned<CFStringRef> name(cfs(row.file));
  const void* first = lookUp(row.lookup, name.get());
  if (!row.found) {
    EXPECT_EQ(first, nullptr);
    // A failure is not cached as something else.
    EXPECT_EQ(lookUp(row.lookup, name.get()), nullptr);
    return;
  }
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(lookUp(row.lookup, name.get()), first) << "a second request answers the cached object";
  EXPECT_EQ(topLeftOf(row.lookup, name.get()), row.colour);
}

// Beside plain hits, the rows cover the limits of the index: a relative path or a folder's name
// finds nothing, and case counts. Dup.png exists in red, green and blue, and blue shows that the
// language folder's copy won. The type matters too: an icon family also answers as an image, but a
// PNG does not answer as an icon.
INSTANTIATE_TEST_SUITE_P(
    Names, ArtworkLookupTest,
    ::testing::Values(LookupRow{"top_image", "Top.png", Lookup::image, true, kRed},
                      LookupRow{"top_importer", "Top.png", Lookup::component, true, kRed},
                      LookupRow{"sub_folder_image", "Only_In_Sub.png", Lookup::image, true, kGreen},
                      LookupRow{"sub_folder_importer", "Only_In_Sub.png", Lookup::component, true, kGreen},
                      LookupRow{"icon_family", "Stock.icns", Lookup::icon, true, kGreen},
                      LookupRow{"icon_family_as_image", "Stock.icns", Lookup::image, true, kGreen},
                      LookupRow{"duplicate_language_folder_wins", "Dup.png", Lookup::image, true, kBlue},
                      LookupRow{"duplicate_importer_same_file", "Dup.png", Lookup::component, true, kBlue},
                      LookupRow{"two_language_folders_last_wins", "Lang.png", Lookup::image, true, kYellow},
                      LookupRow{"unknown_name", "Missing.png", Lookup::image, false, 0},
                      LookupRow{"unknown_importer", "Missing.png", Lookup::component, false, 0},
                      LookupRow{"unknown_icon", "Missing.icns", Lookup::icon, false, 0},
                      LookupRow{"path_is_not_a_name", "finishing/staples/Only_In_Sub.png", Lookup::image, false, 0},
                      LookupRow{"folder_is_not_a_file", "staples", Lookup::component, false, 0},
                      LookupRow{"case_matters", "top.png", Lookup::image, false, 0},
                      LookupRow{"corrupt_image", "Broken.png", Lookup::image, false, 0},
                      LookupRow{"corrupt_importer", "Broken.png", Lookup::component, false, 0},
                      LookupRow{"png_is_no_icon_family", "Top.png", Lookup::icon, false, 0}),
    [](const ::testing::TestParamInfo<LookupRow>& info) { return std::string(info.param.name); });

// Nine files are written, but Dup.png occurs three times and Lang.png twice, which leaves six
// names.
TEST_F(ArtworkTest, IndexesEveryFileOnceByName) {
  auto manager = makeManager();
  // Top, Only_In_Sub, Dup, Lang, Broken, Stock.icns.
  EXPECT_EQ(ImageImportManager::indexedCount(), 6u);
}

// The same name is asked for before, during and after a manager's life, and only the middle
// request may succeed.
TEST_F(ArtworkTest, AnswersNothingWithoutAManagerOrAName) {
  Owned<CFStringRef> name(cfs("Top.png"));
  EXPECT_EQ(ImageImportManager::imageForFilename(name.get()), nullptr);
  {
    auto manager = makeManager();
    EXPECT_NE(ImageImportManager::imageForFilename(name.get()), nullptr);
    EXPECT_NE(ImageImportManager::componentForFilename(name.get()), nullptr);
    EXPECT_EQ(ImageImportManager::imageForFilename(nullptr), nullptr);
    EXPECT_EQ(ImageImportManager::componentForFilename(nullptr), nullptr);
    EXPECT_EQ(ImageImportManager::iconForFilename(nullptr), nullptr);
  }
  // No pane's manager lives: nothing is answered.
  EXPECT_EQ(ImageImportManager::imageForFilename(name.get()), nullptr);
  EXPECT_EQ(ImageImportManager::componentForFilename(name.get()), nullptr);
  // The count, too, is reported as 0 without a manager, although the index itself is kept, as the
  // next test shows.
  EXPECT_EQ(ImageImportManager::indexedCount(), 0u);
}

// The folder is indexed once per process: the next pane's manager (and a
// second pane's, alive at the same time) walks nothing and decodes nothing
// again; it hands out the very objects the first pane was given.
TEST_F(ArtworkTest, EveryPaneSharesTheFirstPanesIndexAndArtwork) {
  Owned<CFStringRef> top(cfs("Top.png")), icon(cfs("Stock.icns")), late(cfs("Late.png"));
  auto first = makeManager();
  CGImageRef image = ImageImportManager::imageForFilename(top.get());
  IconRef iconRef = ImageImportManager::iconForFilename(icon.get());
  GraphicsImportComponent importer = ImageImportManager::componentForFilename(top.get());
  ASSERT_NE(image, nullptr);
  ASSERT_NE(iconRef, nullptr);
  ASSERT_NE(importer, nullptr);
  // Ends the first pane before the files change, so whatever the second manager answers must have
  // outlived the first.
  first.reset();
  // The files are gone and a new one came: a walk or a decode would see it.
  fs::remove(fs::path(resources_) / "Top.png");
  fs::remove(fs::path(resources_) / "Stock.icns");
  put("Late.png", solidPNG(2, 2, kGreen));
  auto second = makeManager();
  EXPECT_EQ(ImageImportManager::indexedCount(), 6u);
  EXPECT_EQ(ImageImportManager::imageForFilename(top.get()), image);
  EXPECT_EQ(ImageImportManager::iconForFilename(icon.get()), iconRef);
  EXPECT_EQ(ImageImportManager::componentForFilename(top.get()), importer);
  // Late.png is on disk by now but was not when the folder was indexed, so it stays unknown.
  EXPECT_EQ(ImageImportManager::imageForFilename(late.get()), nullptr);
  auto third = makeManager();
  EXPECT_EQ(ImageImportManager::imageForFilename(top.get()), image);
  // Reading a pixel shows that the shared image is still usable after its file was deleted and its
  // first manager ended.
  EXPECT_EQ(imagePixel(image, 0, 0), kRed);
}

// A folder that does not exist is no error for the constructor; it gives an empty index, and
// lookups answer null.
TEST_F(ArtworkTest, AFolderThatIsMissingIndexesNothing) {
  ImageImportManager manager(refFor(path("NoSuchFolder")));
  EXPECT_EQ(ImageImportManager::indexedCount(), 0u);
  Owned<CFStringRef> name(cfs("Top.png"));
  EXPECT_EQ(ImageImportManager::imageForFilename(name.get()), nullptr);
}

// ---- Drawing -----------------------------------------------------------------

class DrawTest : public ArtworkTest {
 protected:
  // The content is 200 high and 300 wide, the same area that paintPort fills. The base class runs
  // first because makeManager needs the folder it fills.
  void SetUp() override {
    ArtworkTest::SetUp();
    Rect content{100, 100, 300, 400};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &content, &window_), noErr);
    port_ = GetWindowPort(window_);
    manager_ = makeManager();
  }
  // Undoes SetUp in reverse: manager, then window, then the base class.
  void TearDown() override {
    manager_.reset();
    DisposeWindow(window_);
    ArtworkTest::TearDown();
  }
  // Takes left, top, width and height, while Rect wants top, left, bottom, right: pane(80, 40, 10,
  // 10) becomes {40, 80, 50, 90}. The casts are needed because sums of shorts are ints, which
  // braces would refuse to narrow.
  ControlRef pane(short left, short top, short width, short height) {
    Rect r{top, left, short(top + height), short(left + width)};
    ControlRef c = nullptr;
    EXPECT_EQ(CreateUserPaneControl(window_, &r, 0, &c), noErr);
    return c;
  }
  // Fills the port with a known background. QuickDraw colours have 16 bits per channel;
  // multiplying by 257 repeats the byte, so 0xFF becomes 0xFFFF. The foreground goes back to black
  // so that later drawing is not tinted, and the port is left current.
  void paintPort(uint32_t argb) {
    SetPort(port_);
    RGBColor c{uint16_t(((argb >> 16) & 0xFF) * 257), uint16_t(((argb >> 8) & 0xFF) * 257),
               uint16_t((argb & 0xFF) * 257)};
    RGBForeColor(&c);
    Rect all{0, 0, 200, 300};
    PaintRect(&all);
    ForeColor(blackColor);
  }
  // Coordinates are the port's own, horizontal first, the same ones in which the controls are
  // placed.
  uint32_t px(int h, int v) { return graphics::portPixel(port_, h, v); }
  WindowRef window_ = nullptr;
  CGrafPtr port_ = nullptr;
  std::unique_ptr<ImageImportManager> manager_;
};

// Sizes of a control and a picture; the test works out the expected position from their
// differences.
struct CentreRow {
  const char* name;
  short controlWidth, controlHeight;
  int imageWidth, imageHeight;
};

void PrintTo(const CentreRow& row, std::ostream* os) { *os << row.name; }

class DrawCentreTest : public DrawTest, public ::testing::WithParamInterface<CentreRow> {};

TEST_P(DrawCentreTest, CentresTheNaturalBoundsInTheControl) {
  const CentreRow& row = GetParam();
  useNewFolder("Sized");
  put("Pic.png", solidPNG(row.imageWidth, row.imageHeight, kRed));
  // The picture is already in place when the manager for the new folder is made, so the index
  // includes it.
  manager_ = makeManager();
  const short left = 100, top = 60;
  ControlRef c = pane(left, top, row.controlWidth, row.controlHeight);
  paintPort(kBlue);
  Owned<CFStringRef> name(cfs("Pic.png"));
  EXPECT_EQ(DrawImage(name.get(), c, false), noErr);
  // Halves rounded toward zero, also when the picture is the larger.
  const int l = left + (row.controlWidth - row.imageWidth) / 2;
  const int t = top + (row.controlHeight - row.imageHeight) / 2;
  const int r = l + row.imageWidth, b = t + row.imageHeight;
  EXPECT_EQ(px(l, t), kRed);
  // The right and bottom edges are exclusive, so the last pixel of the picture is at r - 1, b - 1.
  EXPECT_EQ(px(r - 1, b - 1), kRed);
  // Just outside the picture: the erased control (white), or the port's old
  // paint when the picture overhangs the control.
  auto outside = [&](int h, int v) {
    // Decides each neighbour pixel separately. For the 4 x 4 picture in the 10 x 10 control, (102,
    // 63) is inside the control and was erased to white; for the same-size picture, (99, 60) is
    // outside and keeps the blue.
    bool inControl = h >= left && h < left + row.controlWidth && v >= top && v < top + row.controlHeight;
    return inControl ? kWhite : kBlue;
  };
  EXPECT_EQ(px(l - 1, t), outside(l - 1, t));
  EXPECT_EQ(px(r, b - 1), outside(r, b - 1));
  EXPECT_EQ(px(l, t - 1), outside(l, t - 1));
  EXPECT_EQ(px(r - 1, b), outside(r - 1, b));
}

// Covers even and odd differences, smaller and larger pictures, an exact fit, and one picture that
// overhangs sideways while being lower than its control.
INSTANTIATE_TEST_SUITE_P(Sizes, DrawCentreTest,
                         ::testing::Values(CentreRow{"smaller_even", 10, 10, 4, 4},
                                           CentreRow{"smaller_odd_difference", 11, 9, 4, 4},
                                           CentreRow{"same_size", 8, 6, 8, 6},
                                           CentreRow{"larger_even", 10, 10, 20, 16},
                                           CentreRow{"larger_odd_difference", 10, 10, 21, 13},
                                           CentreRow{"wider_but_lower", 10, 30, 17, 4}),
                         [](const ::testing::TestParamInfo<CentreRow>& info) { return std::string(info.param.name); });

// The last argument of DrawImage suppresses the erase. The picture starts at 20 + (10 - 4) / 2 =
// 23, so (21, 21) is inside the control but beside the picture and shows which mode ran.
TEST_F(DrawTest, NoEraseKeepsTheBackgroundAroundThePicture) {
  ControlRef c = pane(20, 20, 10, 10);
  Owned<CFStringRef> name(cfs("Top.png"));  // 4 x 4 red at (23, 23)
  paintPort(kBlue);
  DrawImage(name.get(), c, true);
  EXPECT_EQ(px(23, 23), kRed);
  EXPECT_EQ(px(21, 21), kBlue);
  paintPort(kBlue);
  DrawImage(name.get(), c, false);
  EXPECT_EQ(px(23, 23), kRed);
  EXPECT_EQ(px(21, 21), kWhite);
  EXPECT_EQ(px(19, 19), kBlue) << "only the control's bounds are erased";
}

// A name that finds no picture is not an error. The control's middle turns white or stays blue
// according to the erase argument alone, and a null control is accepted as well.
TEST_F(DrawTest, UnknownOrNullNamesOnlyErase) {
  ControlRef c = pane(20, 20, 10, 10);
  Owned<CFStringRef> missing(cfs("Missing.png"));
  for (CFStringRef name : {missing.get(), static_cast<CFStringRef>(nullptr)}) {
    paintPort(kBlue);
    EXPECT_EQ(DrawImage(name, c, false), noErr);
    EXPECT_EQ(px(25, 25), kWhite);
    paintPort(kBlue);
    EXPECT_EQ(DrawImage(name, c, true), noErr);
    EXPECT_EQ(px(25, 25), kBlue);
  }
  EXPECT_EQ(DrawImage(missing.get(), nullptr, false), noErr);
}

TEST_F(DrawTest, DrawingLeavesTheCurrentPortAsItWas) {
  ControlRef c = pane(20, 20, 10, 10);
  // Starts from no current port, so a port that drawing set and did not restore would show up
  // below.
  SetPort(nullptr);
  Owned<CFStringRef> name(cfs("Top.png"));
  DrawImage(name.get(), c, false);
  EXPECT_EQ(GetQDGlobalsThePort(), nullptr);
}

// ---- Icons drawn from 'SImg' ---------------------------------------------------

OSStatus sendDraw(ControlRef c) {
  EventRef e = nullptr;
  CreateEvent(nullptr, kEventClassControl, kEventControlDraw, 0, kEventAttributeNone, &e);
  SetEventParameter(e, kEventParamDirectObject, typeControlRef, sizeof c, &c);
  OSStatus st = SendEventToEventTarget(e, GetControlEventTarget(c));
  ReleaseEvent(e);
  return st;
}

// Stores the name as bare UTF-16 units without a terminator, with the size in bytes: "Top.png"
// takes 14. A reader must get the length from the property's size.
void setImageName(ControlRef c, const std::u16string& name) {
  SetControlProperty(c, kImageImportPropertyCreator, kImageImportFileNameTag, name.size() * sizeof(char16_t),
                     name.data());
}

// The 6 x 2 picture in the 10 x 10 control at (40, 40) is offset by 2 and 4, so it covers (42, 44)
// to (47, 45); both of those corners are read.
TEST_F(DrawTest, IconDrawsThePictureItsPropertyNames) {
  ControlRef c = pane(40, 40, 10, 10);
  EXPECT_EQ(InitializeIcon(c), noErr);
  setImageName(c, u"Only_In_Sub.png");  // 6 x 2 green at (42, 44)
  paintPort(kBlue);
  EXPECT_EQ(sendDraw(c), noErr);
  EXPECT_EQ(px(42, 44), kGreen);
  EXPECT_EQ(px(47, 45), kGreen);
  EXPECT_EQ(px(41, 41), kWhite) << "the control is erased first";
}

TEST_F(DrawTest, IconNamesOfAnyLengthAreRead) {
  // 244 characters, or 488 bytes as UTF-16, which a short fixed buffer for the name would cut. The
  // characters are ASCII, so copying them one by one into UTF-16 below is exact.
  const std::string longName = std::string(240, 'n') + ".png";
  useNewFolder("LongNames");
  put("deep/" + longName, solidPNG(4, 4, kGreen));
  manager_ = makeManager();
  ControlRef c = pane(40, 40, 10, 10);
  InitializeIcon(c);
  setImageName(c, std::u16string(longName.begin(), longName.end()));
  paintPort(kBlue);
  EXPECT_EQ(sendDraw(c), noErr);
  EXPECT_EQ(px(43, 43), kGreen);
}

// Both controls report the draw as handled, but differ in effect: an unknown name still erases the
// control, while a control without a name leaves the background as it was.
TEST_F(DrawTest, IconWithoutAPictureStaysBlankAndHandlesTheDraw) {
  ControlRef unknown = pane(40, 40, 10, 10);
  ControlRef unnamed = pane(80, 40, 10, 10);
  InitializeIcon(unknown);
  InitializeIcon(unnamed);
  setImageName(unknown, u"NotInTheBundle.png");
  paintPort(kBlue);
  EXPECT_EQ(sendDraw(unknown), noErr);
  EXPECT_EQ(px(45, 45), kWhite);
  EXPECT_EQ(sendDraw(unnamed), noErr) << "the control's own drawing is replaced";
  EXPECT_EQ(px(85, 45), kBlue) << "no name, nothing drawn";
}

// A hit-test event must come back unhandled, which shows that the installed handler answers
// drawing only. Without a control, setting up an icon is refused.
TEST_F(DrawTest, IconLeavesOtherEventsAlone) {
  EXPECT_EQ(InitializeIcon(nullptr), paramErr);
  ControlRef c = pane(40, 40, 10, 10);
  InitializeIcon(c);
  EventRef e = nullptr;
  CreateEvent(nullptr, kEventClassControl, kEventControlHitTest, 0, kEventAttributeNone, &e);
  EXPECT_EQ(SendEventToEventTarget(e, GetControlEventTarget(c)), eventNotHandledErr);
  ReleaseEvent(e);
}

}  // namespace
