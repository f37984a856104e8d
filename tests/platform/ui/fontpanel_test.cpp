// The Font Panel: its fonts (fontconfig over a font folder of the test's
// own), showing and hiding it, the selection it is told about, and the
// selection and closed events a person's choices send to the caller's
// target, driven through the robot.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/robot.h"
#include "platform/graphics/FontRegistry.h"

namespace {

namespace fs = std::filesystem;
namespace fonts = graphics::fonts;

// Fontconfig reads a configuration naming only a temporary folder with
// three faces, so the numbers the fonts get repeat on every machine. Set up
// before any test reads the fonts.
class FontFolder : public ::testing::Environment {
 public:
  // The process id in the folder name keeps two runs at once from sharing fonts or caches. The
  // copies throw if a face is missing from the system's DejaVu folder or already exists in the new
  // one, so the tests depend on those three files being installed.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("fontpanel-test-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "fonts");
    fs::create_directories(root_ / "cache");
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"})
      fs::copy_file(fs::path("/usr/share/fonts/truetype/dejavu") / name, root_ / "fonts" / name);
    std::ofstream conf(root_ / "fonts.conf");
    conf << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << (root_ / "fonts").string() << "</dir>\n  <cachedir>"
         << (root_ / "cache").string() << "</cachedir>\n</fontconfig>\n";
    // The stream is buffered, so the file is complete on disk only after this close, and it has to
    // be complete before fontconfig is pointed at it.
    conf.close();
    // The last argument makes each call replace a value the environment already has. Moving the
    // home, cache and configuration folders as well keeps the user's own settings from adding
    // fonts to the three.
    setenv("FONTCONFIG_FILE", (root_ / "fonts.conf").c_str(), 1);
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  }
  void TearDown() override {
    // With an error code passed in, remove_all reports a failure there instead of throwing, so a
    // leftover file cannot fail the run.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

 private:
  fs::path root_;
};

// Registering in a namespace-scope initializer puts the environment in place before main runs the
// tests. Googletest takes ownership of the object and deletes it, so nothing here may do so.
const ::testing::Environment* const kFontFolder = ::testing::AddGlobalTestEnvironment(new FontFolder);

// Records the font events that reach a target.
struct FontEvents {
  // Every field starts at a defined value because the handler checks the result of reading the
  // colour only.
  struct Selection {
    ATSUFontID font = 0;
    // A 16.16 fixed-point number: 24 points is 24 << 16, or 1572864, while size holds whole
    // points.
    Fixed atsuSize = 0;
    FMFontFamily family = 0;
    FMFontStyle style = 0;
    FMFontSize size = 0;
    bool hasColor = false;
    RGBColor color{0, 0, 0};
  };
  std::vector<Selection> selections;
  int closed = 0;

  // Installed with a FontEvents as its user data, which has to outlive the installation. Any kind
  // other than closed is read as a selection, which holds because the handler is registered for
  // just the two kinds in kFontEventTypes. Returning noErr marks the event handled, so it is not
  // passed on to a handler further up the chain.
  static OSStatus handle(EventHandlerCallRef, EventRef event, void* userData) {
    auto* self = static_cast<FontEvents*>(userData);
    if (GetEventKind(event) == kEventFontPanelClosed) {
      ++self->closed;
      return noErr;
    }
    Selection s;
    GetEventParameter(event, kEventParamATSUFontID, typeATSUFontID, nullptr, sizeof s.font, nullptr, &s.font);
    GetEventParameter(event, kEventParamATSUFontSize, typeATSUSize, nullptr, sizeof s.atsuSize, nullptr, &s.atsuSize);
    GetEventParameter(event, kEventParamFMFontFamily, typeFMFontFamily, nullptr, sizeof s.family, nullptr, &s.family);
    GetEventParameter(event, kEventParamFMFontStyle, typeFMFontStyle, nullptr, sizeof s.style, nullptr, &s.style);
    GetEventParameter(event, kEventParamFMFontSize, typeFMFontSize, nullptr, sizeof s.size, nullptr, &s.size);
    // The status is kept rather than judged from the value, since an absent colour and a real
    // black would both read as zeros.
    s.hasColor = GetEventParameter(event, kEventParamFontColor, typeFontColor, nullptr, sizeof s.color, nullptr,
                                   &s.color) == noErr;
    self->selections.push_back(s);
    return noErr;
  }
};

// The installing calls pass the length 2 by hand, so a row added here needs that number changed in
// each of them.
const EventTypeSpec kFontEventTypes[] = {{kEventClassFont, kEventFontSelection}, {kEventClassFont, kEventFontPanelClosed}};

// Gives each test a window whose handler records into events. Tests choose whether the panel sends
// there by passing windowTarget() to SetFontInfoForSelection, or another target, or none.
class FontPanelTest : public uitest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    InstallWindowEventHandler(window, &FontEvents::handle, 2, kFontEventTypes, &events, nullptr);
  }
  // The panel and its selection outlast a single test, so both are put back. The call that hides
  // the panel is a toggle and would show a hidden one, hence the check first. The target is
  // cleared before the base class tears down, so the panel does not keep pointing at this test's
  // window.
  void TearDown() override {
    if (FPIsFontPanelVisible()) FPShowHideFontPanel();
    SetFontInfoForSelection(kFontSelectionQDType, 0, nullptr, nullptr);
    WindowTest::TearDown();
  }
  // SetFontInfoForSelection takes its target as an HIObjectRef, so the window's event target is
  // cast to that type.
  HIObjectRef windowTarget() { return reinterpret_cast<HIObjectRef>(GetWindowEventTarget(window)); }

  FontEvents events;
};

// Ids count from 1 in list order, so all[0] is font 1 and all[2] is font 3. The two Sans faces
// form family 1 and the Serif face family 2. The other tests rely on these numbers.
TEST(FontRegistryTest, FontsAndFamiliesAreNumberedInNameAndStyleOrderAndOpenWithFreeType) {
  const auto& all = fonts::fonts();
  ASSERT_EQ(3u, all.size());
  EXPECT_EQ("DejaVuSans", all[0].postScriptName);
  EXPECT_EQ("DejaVuSans-Bold", all[1].postScriptName);
  EXPECT_EQ("DejaVuSerif", all[2].postScriptName);
  EXPECT_EQ("DejaVu Sans Bold", all[1].fullName);
  EXPECT_EQ(fonts::kStyleBold, all[1].style);
  EXPECT_EQ(0, all[0].style);
  ASSERT_EQ(2u, fonts::families().size());
  const fonts::Family* sans = fonts::familyNamed("DejaVu Sans");
  ASSERT_NE(nullptr, sans);
  EXPECT_EQ(1, sans->id);
  EXPECT_EQ((std::vector<UInt32>{1, 2}), sans->fonts);
  EXPECT_EQ(2, all[2].family);
  EXPECT_EQ(&all[1], fonts::fontInFamily(1, fonts::kStyleBold));
  // The serif family has just a plain face here, and asking for bold gives null rather than
  // falling back to it.
  EXPECT_EQ(nullptr, fonts::fontInFamily(2, fonts::kStyleBold));
  // Zero and 4 are the nearest ids outside the valid range of 1 to 3.
  EXPECT_EQ(nullptr, fonts::fontByID(0));
  EXPECT_EQ(nullptr, fonts::fontByID(4));
  EXPECT_EQ(nullptr, fonts::fontByPostScriptName(""));

  // Each id resolves to a face FreeType opens, of the same family.
  FT_Library library = nullptr;
  ASSERT_EQ(0, FT_Init_FreeType(&library));
  for (const fonts::Font& f : all) {
    FT_Face face = nullptr;
    // A font file can hold several faces, so the path and the face index are needed together.
    // FreeType returns 0 for success.
    ASSERT_EQ(0, FT_New_Face(library, f.file.c_str(), f.faceIndex, &face)) << f.file;
    EXPECT_EQ(f.familyName, face->family_name);
    EXPECT_EQ(f.postScriptName, FT_Get_Postscript_Name(face));
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

// The font database as a font list is filled from it: every font once, by
// reference, with its full and PostScript names, and found again by the
// PostScript name.
TEST(FontDatabaseTest, IterationGivesEveryFontWithItsNamesAndPostScriptNamesFindThem) {
  ATSFontIterator it = nullptr;
  ASSERT_EQ(noErr, ATSFontIteratorCreate(kATSFontContextLocal, nullptr, nullptr, kATSOptionFlagsUnRestrictedScope, &it));
  std::vector<std::pair<std::string, std::string>> names;
  ATSFontRef font = kInvalidFont;
  OSStatus st = noErr;
  // The status is kept in st so that, once the loop ends, the check below can tell a normal end
  // from an error.
  while ((st = ATSFontIteratorNext(it, &font)) == noErr) {
    CFStringRef full = nullptr, ps = nullptr;
    ASSERT_EQ(noErr, ATSFontGetName(font, kATSOptionFlagsDefault, &full));
    ASSERT_EQ(noErr, ATSFontGetPostScriptName(font, kATSOptionFlagsDefault, &ps));
    names.emplace_back(cf::stringToUTF8(full), cf::stringToUTF8(ps));
    EXPECT_EQ(font, ATSFontFindFromPostScriptName(ps, kATSOptionFlagsDefault));
    // The caller owns both strings and releases them, although the functions that return them are
    // named Get.
    CFRelease(full);
    CFRelease(ps);
  }
  EXPECT_EQ(kATSIterationCompleted, st);
  EXPECT_EQ(kATSIterationCompleted, ATSFontIteratorNext(it, &font)) << "and stays completed";
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"DejaVu Sans", "DejaVuSans"},
                                                               {"DejaVu Sans Bold", "DejaVuSans-Bold"},
                                                               {"DejaVu Serif", "DejaVuSerif"}}),
            names);
  // The reset takes the iterator's address and reuses it after it has completed; the next step
  // gives font 1 again.
  ASSERT_EQ(noErr, ATSFontIteratorReset(kATSFontContextLocal, nullptr, nullptr, 0, &it));
  ASSERT_EQ(noErr, ATSFontIteratorNext(it, &font));
  EXPECT_EQ(1u, font) << "a reset starts again at the first font";
  // Releasing through the address also sets the caller's variable to null.
  ASSERT_EQ(noErr, ATSFontIteratorRelease(&it));
  EXPECT_EQ(nullptr, it);

  // A deliberately bogus non-null value, never dereferenced: the null check that follows then
  // proves that the failing call cleared it. Reference 4 is one past the last font.
  CFStringRef name = reinterpret_cast<CFStringRef>(1);
  EXPECT_EQ(kATSInvalidFontAccess, ATSFontGetName(4, 0, &name));
  EXPECT_EQ(nullptr, name);
  EXPECT_EQ(kATSInvalidFontAccess, ATSFontGetPostScriptName(kInvalidFont, 0, &name));
  // A full name is not a PostScript name.
  CFStringRef full = CFStringCreateWithCString(nullptr, "DejaVu Sans", kCFStringEncodingUTF8);
  // This is the full name of font 1, whose PostScript name is DejaVuSans without the space.
  EXPECT_EQ(ATSFontRef{kInvalidFont}, ATSFontFindFromPostScriptName(full, 0));
  CFRelease(full);
  EXPECT_EQ(ATSFontRef{kInvalidFont}, ATSFontFindFromPostScriptName(nullptr, 0));
}

// A selection count of 0 with null data is accepted and still sets the target. Hiding by the
// toggle and closing by the person each add one closed event, so the count goes 0, 1, 2, while
// showing adds none.
TEST_F(FontPanelTest, ShowingTogglesAndHidingSendsTheClosedEvent) {
  ASSERT_EQ(noErr, SetFontInfoForSelection(kFontSelectionQDType, 0, nullptr, windowTarget()));
  EXPECT_FALSE(FPIsFontPanelVisible());
  ASSERT_EQ(noErr, FPShowHideFontPanel());
  EXPECT_TRUE(FPIsFontPanelVisible());
  EXPECT_TRUE(robot::fontPanelVisible());
  EXPECT_EQ(0, events.closed);
  ASSERT_EQ(noErr, FPShowHideFontPanel());
  EXPECT_FALSE(FPIsFontPanelVisible());
  EXPECT_EQ(1, events.closed);
  // The person closes it.
  FPShowHideFontPanel();
  // The robot's calls return an empty string on success and otherwise the reason as text.
  EXPECT_EQ("", robot::closeFontPanel());
  EXPECT_EQ(2, events.closed);
  EXPECT_EQ("the Font Panel is not shown", robot::closeFontPanel());
  EXPECT_EQ("the Font Panel is not shown", robot::chooseFont("DejaVuSans", 12));
  EXPECT_TRUE(events.selections.empty());
}

TEST_F(FontPanelTest, AChoiceSendsTheFontSizeAndTheSelectionsColourToTheTarget) {
  FontSelectionQDStyle style{};
  style.version = kFontSelectionQDStyleVersionZero;
  // Family 2 with style 0 is the plain DejaVu Serif, the name expected from the panel below.
  style.instance = FMFontFamilyInstance{2, 0};
  style.size = 72;
  style.hasColor = true;
  // Colour channels are 16 bits wide, so 65535 is full intensity.
  style.color = RGBColor{0, 0, 65535};
  ASSERT_EQ(noErr, SetFontInfoForSelection(kFontSelectionQDType, 1, &style, windowTarget()));
  // The panel has not been shown yet: the selection can be read back while it is hidden.
  std::optional<robot::FontPanelSelection> shown = robot::fontPanelSelection();
  ASSERT_TRUE(shown);
  EXPECT_EQ("DejaVu Serif", shown->fullName);
  EXPECT_EQ(72, shown->size);
  ASSERT_TRUE(shown->color);
  EXPECT_EQ(65535, shown->color->blue);

  FPShowHideFontPanel();
  // No colour is passed here, so the blue found in the event comes from the selection set above.
  ASSERT_EQ("", robot::chooseFont("DejaVuSans-Bold", 24));
  ASSERT_EQ(1u, events.selections.size());
  const FontEvents::Selection& s = events.selections[0];
  EXPECT_EQ(2u, s.font);
  EXPECT_EQ(24 << 16, s.atsuSize);
  EXPECT_EQ(1, s.family);
  EXPECT_EQ(fonts::kStyleBold, s.style);
  EXPECT_EQ(24, s.size);
  ASSERT_TRUE(s.hasColor);
  EXPECT_EQ(65535, s.color.blue);
  // The panel's own selection follows the choice without another call to SetFontInfoForSelection.
  EXPECT_EQ("DejaVu Sans Bold", robot::fontPanelSelection()->fullName);

  RGBColor red{65535, 0, 0};
  // A fractional size shows how the two size parameters differ: the whole-point one rounds 10.5 up
  // to 11, while the fixed-point one keeps it exactly as 688128. The colour given with the choice
  // replaces the earlier blue.
  ASSERT_EQ("", robot::chooseFont("DejaVu Serif", 10.5, &red));
  ASSERT_EQ(2u, events.selections.size());
  EXPECT_EQ(11, events.selections[1].size);
  EXPECT_EQ(static_cast<Fixed>(10.5 * 65536), events.selections[1].atsuSize);
  EXPECT_EQ(65535, events.selections[1].color.red);
}

// A selection handler names the chosen family from the event's family
// number, as the watermark editor stores it.
TEST_F(FontPanelTest, TheEventsFamilyNumberNamesTheChosenFamily) {
  ASSERT_EQ(noErr, SetFontInfoForSelection(kFontSelectionQDType, 0, nullptr, windowTarget()));
  FPShowHideFontPanel();
  ASSERT_EQ("", robot::chooseFont("DejaVuSerif", 36));
  ASSERT_EQ("", robot::chooseFont("DejaVu Sans Bold", 12));
  ASSERT_EQ(2u, events.selections.size());
  // A Str255 keeps its length in byte 0 and its characters from byte 1. The length is preset to 99
  // so that the empty string expected for an invalid family appears only if the failing call sets
  // the length to 0.
  auto nameOf = [](FMFontFamily family) {
    Str255 name;
    name[0] = 99;
    OSStatus st = FMGetFontFamilyName(family, name);
    return std::make_pair(st, std::string(reinterpret_cast<const char*>(name + 1), name[0]));
  };
  EXPECT_EQ(std::make_pair(OSStatus{noErr}, std::string("DejaVu Serif")), nameOf(events.selections[0].family));
  // The bold face was chosen, but the number stands for the family, so the name comes back without
  // "Bold".
  EXPECT_EQ(std::make_pair(OSStatus{noErr}, std::string("DejaVu Sans")), nameOf(events.selections[1].family));
  // Valid family numbers are 1 and 2, so 0 and 3 test both sides of the range.
  EXPECT_EQ(std::make_pair(OSStatus{kFMInvalidFontFamilyErr}, std::string()), nameOf(0));
  EXPECT_EQ(std::make_pair(OSStatus{kFMInvalidFontFamilyErr}, std::string()), nameOf(3));
  EXPECT_EQ(paramErr, FMGetFontFamilyName(1, nullptr));
}

// The null target leaves the window's handler out: the event arrives at the handler on the
// application and events stays empty.
TEST_F(FontPanelTest, WithoutAColourTheEventCarriesNoneAndWithoutATargetItGoesToTheUserFocus) {
  ASSERT_EQ(noErr, SetFontInfoForSelection(kFontSelectionATSUIType, 0, nullptr, nullptr));
  EXPECT_FALSE(robot::fontPanelSelection());
  FontEvents appEvents;
  EventHandlerRef appHandler = nullptr;
  InstallApplicationEventHandler(&FontEvents::handle, 2, kFontEventTypes, &appEvents, &appHandler);
  FPShowHideFontPanel();
  ASSERT_EQ("", robot::chooseFont("DejaVuSans", 9));
  // The handler holds a pointer to the local appEvents. It is removed before the assertions
  // because a failed ASSERT returns at once, and the panel closing in TearDown could then reach a
  // destroyed object.
  RemoveEventHandler(appHandler);
  ASSERT_EQ(1u, appEvents.selections.size());
  EXPECT_FALSE(appEvents.selections[0].hasColor);
  EXPECT_TRUE(events.selections.empty());
}

// The same choice is made twice, with the target control disposed in between, so the difference in
// where the event lands comes from the disposal alone.
TEST_F(FontPanelTest, ATargetThatWentAwayGivesWayToTheUserFocus) {
  ControlRef button = pushButton("Font");
  FontEvents buttonEvents;
  InstallControlEventHandler(button, &FontEvents::handle, 2, kFontEventTypes, &buttonEvents, nullptr);
  ASSERT_EQ(noErr, SetFontInfoForSelection(kFontSelectionQDType, 0, nullptr,
                                           reinterpret_cast<HIObjectRef>(GetControlEventTarget(button))));
  FPShowHideFontPanel();
  ASSERT_EQ("", robot::chooseFont("DejaVuSans", 12));
  EXPECT_EQ(1u, buttonEvents.selections.size());
  EXPECT_TRUE(events.selections.empty()) << "handled by the button, not passed up";
  // The panel is still shown and was last told to send to this button; nothing sets a new target
  // before the second choice.
  DisposeControl(button);
  FontEvents appEvents;
  EventHandlerRef appHandler = nullptr;
  InstallApplicationEventHandler(&FontEvents::handle, 2, kFontEventTypes, &appEvents, &appHandler);
  ASSERT_EQ("", robot::chooseFont("DejaVuSans", 12));
  RemoveEventHandler(appHandler);
  EXPECT_EQ(1u, appEvents.selections.size());
}

// Names a person may pick a font by, and the font they mean.
struct FontName {
  // Used as the test's name suffix, where googletest accepts only letters, digits and underscores.
  // The font names contain spaces, and one is empty, so they cannot serve.
  const char* test;
  const char* name;
  UInt32 font;  // 0: there is none
};

// Googletest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const FontName& f, std::ostream* os) { *os << f.name; }

class FontNameTest : public ::testing::TestWithParam<FontName> {};

TEST_P(FontNameTest, ResolvesToTheFont) { EXPECT_EQ(GetParam().font, robot::fontNamed(GetParam().name)); }

INSTANTIATE_TEST_SUITE_P(Names, FontNameTest,
                         ::testing::Values(FontName{"postscript", "DejaVuSerif", 3},
                                           FontName{"full_name", "DejaVu Sans Bold", 2},
                                           FontName{"family_takes_its_plainest", "DejaVu Sans", 1},
                                           FontName{"unknown", "Helvetica", 0}, FontName{"empty", "", 0}),
                         [](const ::testing::TestParamInfo<FontName>& info) { return std::string(info.param.test); });

// Each refusal is told apart by its error: a wrong version, a style type that does not fit,
// missing data for a nonzero count, and a font or size out of range.
TEST_F(FontPanelTest, BadSelectionsAndChoicesAreRefused) {
  FontSelectionQDStyle style{};
  style.version = 1;
  EXPECT_EQ(fontPanelFontSelectionQDStyleVersionErr, SetFontInfoForSelection(kFontSelectionQDType, 1, &style, nullptr));
  // The ATSUI type is accepted with a count of 0 in another test; here a count of 1 is refused
  // with the style error, not the version error, though the version is still 1.
  EXPECT_EQ(fontPanelSelectionStyleErr, SetFontInfoForSelection(kFontSelectionATSUIType, 1, &style, nullptr));
  EXPECT_EQ(fontPanelSelectionStyleErr, SetFontInfoForSelection('what', 0, nullptr, nullptr));
  EXPECT_EQ(paramErr, SetFontInfoForSelection(kFontSelectionQDType, 1, nullptr, nullptr));
  FPShowHideFontPanel();
  // Calling the platform function directly passes by the robot's lookup of names, so its own
  // checks on the id and the size are reached. The sizes refused are 0 here and, through the
  // robot, 40000, which is above the limit of 32767.
  EXPECT_EQ(paramErr, PlatformFontPanelChoose(99, 12, nullptr));
  EXPECT_EQ(paramErr, PlatformFontPanelChoose(1, 0, nullptr));
  EXPECT_EQ("there is no font named \"Helvetica\"", robot::chooseFont("Helvetica", 12));
  EXPECT_EQ("a font size is from 1 to 32767 points", robot::chooseFont("DejaVuSans", 40000));
}

// Runs the robot's calls as parsed script steps. The first script ends by closing the panel, and
// the failing step further down depends on that.
TEST_F(FontPanelTest, ScriptStepsChooseAFontAndCloseThePanel) {
  ASSERT_EQ(noErr, SetFontInfoForSelection(kFontSelectionQDType, 0, nullptr, windowTarget()));
  FPShowHideFontPanel();
  std::string error;
  std::optional<robot::Script> script =
      robot::parseScript("window \"W\"\n  choose-font \"DejaVuSerif\" 36\n  close-font-panel\n", "fonts", &error);
  ASSERT_TRUE(script) << error;
  // The description joins the steps with commas in the order they were written.
  EXPECT_EQ("choose-font \"DejaVuSerif\" 36, close-font-panel", script->windows[0].steps.describe());
  {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    EXPECT_TRUE(bot.perform(window, script->windows[0].steps));
  }
  ASSERT_EQ(1u, events.selections.size());
  EXPECT_EQ(3u, events.selections[0].font);
  EXPECT_EQ(36, events.selections[0].size);
  EXPECT_EQ(1, events.closed);

  // With the panel hidden the step fails, saying why.
  std::vector<std::string> failures;
  {
    // In this mode the failure goes to the callback, which collects the text for checking, and
    // perform returns false.
    robot::Robot bot(robot::FailureMode::Record, [&](const std::string& m) { failures.push_back(m); });
    EXPECT_FALSE(bot.perform(window, robot::Steps().chooseFont("DejaVuSerif", 12)));
  }
  ASSERT_EQ(1u, failures.size());
  EXPECT_NE(std::string::npos, failures[0].find("choose-font \"DejaVuSerif\" 12: the Font Panel is not shown"))
      << failures[0];
  std::string bad;
  // The second argument names the script in messages, so s:2 is its second line, where the step
  // stands. A size of 0 is reported as a missing one.
  EXPECT_FALSE(robot::parseScript("window \"W\"\nchoose-font \"X\" 0\n", "s", &bad));
  EXPECT_NE(std::string::npos, bad.find("s:2: missing the size")) << bad;
}

}  // namespace
