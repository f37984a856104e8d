// The watermark editor and its font dialog driven by the robot from the
// product's own nibs: the locale's defaults, the unit switch, the text
// limit, a chosen picture, Center, the swatch, the font dialog and the
// system Font Panel, OK storing and Cancel leaving the library file byte
// for byte as it was, refused names, and pictures of both windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WatermarkTestSupport.h"
#include "panels/watermark/ColorSwatch.h"
#include "panels/watermark/FontPanelDialog.h"
#include "panels/watermark/WatermarkEditor.h"
#include "panels/watermark/WatermarkLibrary.h"
#include "platform/graphics/PinnedFonts.h"
#include "platform/robot.h"
#include "platform/ui/Automation.h"
#include "support/ProductFixture.h"

namespace {

using robot::Target;
using shelltest::Owned;

// Scripts the modal editor and compares what it leaves behind. A test prepares a record and queues
// steps, run() opens the dialog and lets the robot play them, and the test then looks at the
// result, the record and often the library file. Steps that answer a further dialog come before
// the click that opens it. The targets name controls by signature and ID; OK and Cancel serve both
// for the editor and for its font dialog, since each window has its own queue of steps.
const Target kOK{'VPDE', kWEOKButtonID};
const Target kCancel{'VPDE', kWECancelButtonID};
const Target kTextRadio{'VPDE', kWETextRadioID};
const Target kTextField{'VPDE', kWETextFieldID};
const Target kFontButton{'VPDE', kWEFontButtonID};
const Target kPictureRadio{'VPDE', kWEPictureRadioID};
const Target kFileField{'VPDE', kWEFileFieldID};
const Target kChoose{'VPDE', kWEChooseButtonID};
const Target kAngle{'VPDE', kWEAngleArrowsID};
const Target kAngleField{'VPDE', kWEAngleFieldID};
const Target kScale{'VPDE', kWEScaleArrowsID};
const Target kDensity{'VPDE', kWEDensityArrowsID};
const Target kHorizontal{'VPDE', kWEHorizontalArrowsID};
const Target kVertical{'VPDE', kWEVerticalArrowsID};
const Target kUnits{'VPDE', kWEUnitsRadioID};
const Target kFontPopup{'VPDE', kFontPanelFontPopupID};
const Target kSize{'VPDE', kFontPanelSizeArrowsID};

// Finds the swatch by its class instead of by a control ID. Only the direct children of the root
// control are looked at, so a swatch nested deeper would give NULL.
ControlRef swatchOf(WindowRef window) {
  ControlRef root = NULL;
  GetRootControl(window, &root);
  for (HIViewRef v = HIViewGetFirstSubview(root); v; v = HIViewGetNextView(v))
    if (ColorSwatch::Of(v)) return v;
  return NULL;
}

// Gives the editor tests a library file inside the test's own directory. That directory lasts for
// a whole test, so loops over several cases share one library and see what earlier cases stored.
class WatermarkEditor : public producttest::ProductTest {
 protected:
  std::filesystem::path library() const {
    return dir_.path() / "local/Application Support/Orvel/com.orvel.printing.watermarks.plist";
  }
  // A file that cannot be read gives a marker instead of an empty string, so a missing library
  // differs from an empty one.
  std::string libraryBytes() const { return shelltest::readFile(library()).value_or("<none>"); }

  // Runs the editor on the record with the steps for its window (and the
  // font dialog's, when given); answers the result.
  SInt16 run(_WatermarkData* record, robot::Steps steps, robot::Steps fontSteps = {}) {
    // All steps have to be queued before the dialog is run, because that call returns only when
    // the dialog has closed. The result is 1 after OK and 2 after Cancel.
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot.queue("Editor", std::move(steps));
    if (!fontSteps.empty()) bot.queue("FontPanel", std::move(fontSteps));
    SInt16 result = 0;
    EXPECT_EQ(RunModalWatermarkEditorDialog(bundle_, record, NULL, CFSTR("Watermark Editor"), &result), noErr);
    return result;
  }
  // Stands for a new watermark: only the page size is set, and the editor fills in the defaults.
  static _WatermarkData blankRecord() {
    _WatermarkData r;
    r.pageWidth = 612;
    r.pageHeight = 792;
    return r;
  }
  static bool load(const std::string& name, _WatermarkData* r) {
    Owned<CFStringRef> n(shelltest::str(name));
    return loadWatermarkData(kWatermarkLibraryFileName, n, r);
  }
};

TEST_F(WatermarkEditor, NewGivesTheDefaultsInTheLocalesUnitAndOKStoresTheWatermark) {
  struct Case {
    const char* locale;
    SInt32 units;
  };
  // A US locale starts in inches and the other two in millimetres.
  for (const Case& c : {Case{"en_US.UTF-8", 0}, Case{"de_DE.UTF-8", 1}, Case{"en_GB.UTF-8", 1}}) {
    SCOPED_TRACE(c.locale);
    // Set before the editor runs and put back at the end of each round.
    shelltest::ScopedEnv locale("LC_ALL", c.locale);
    _WatermarkData r = blankRecord();
    // Each round needs its own text, because the text is also the name in the library and OK
    // refuses a name that another watermark has.
    const std::string text = std::string("New ") + c.locale;
    // The defaults are checked before anything is typed. The units radio group counts from 1 while
    // the record counts from 0, hence units + 1. In text mode the angle is shown and the scale
    // hidden.
    const SInt16 result = run(&r, robot::Steps()
                                      .expectValue(kTextRadio, 1)
                                      .expectValue(kPictureRadio, 0)
                                      .expectText(kTextField, "")
                                      .expectEnabled(kTextField)
                                      .expectEnabled(kChoose, false)
                                      .expectValue(kAngle, 45)
                                      .expectVisible(kAngle)
                                      .expectVisible(kScale, false)
                                      .expectValue(kDensity, 25)
                                      .expectValue(kHorizontal, 0)
                                      .expectValue(kVertical, 0)
                                      .expectValue(kUnits, c.units + 1)
                                      .type(kTextField, text)
                                      .click(kOK));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(r.kind, kWatermarkKindText);
    EXPECT_EQ(r.text, text);
    EXPECT_EQ(r.fontName, "ArialMT");
    EXPECT_EQ(r.fontSize, 72);
    EXPECT_EQ(r.angle, 45);
    EXPECT_EQ(r.density, 25);
    EXPECT_EQ(r.scale, 100);
    EXPECT_EQ(r.units, c.units);
    // The default colour is opaque blue, and both colour fields of the record have to carry it.
    const float blue[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(r.wellColor[i], blue[i]);
      EXPECT_EQ(r.fontColor[i], blue[i]);
    }
    // Stored under its text with the glyphs of the last preview; the
    // origin is the one the page (612 x 792, as given) gives.
    _WatermarkData stored;
    ASSERT_TRUE(load(text, &stored));
    // Holds because these names are plain ASCII and come out as one glyph per character.
    EXPECT_EQ(stored.glyphs.size(), text.size());
    // Renders a copy with a fresh preview to learn the expected origin and glyphs, leaving the
    // editor's own record as it was.
    _WatermarkData direct = r;
    _WatermarkPreview preview;
    ASSERT_EQ(CreateWatermarkPreview(&preview), noErr);
    renderWatermark(&preview, &direct);
    DisposeWatermarkPreview(&preview);
    EXPECT_EQ(stored.xPos, direct.xPos);
    EXPECT_EQ(stored.yPos, direct.yPos);
    EXPECT_EQ(stored.glyphs, direct.glyphs);
    // Its font is embedded: a subset program is stored beside it.
    EXPECT_NE(libraryBytes().find("<key>VK-"), std::string::npos);
  }
}

TEST_F(WatermarkEditor, SwitchingToMillimetresTurnsOneAndAHalfInchesInto38) {
  _WatermarkData r = blankRecord();
  r.text = "DRAFT";
  r.kind = kWatermarkKindText;
  r.fontName = "ArialMT";
  r.fontSize = 72;
  // The arrows count tenths of an inch or whole millimetres. So 1.5 inches shows as 15, then as 38
  // (38.1 rounded), and -2 inches as -20, then as -51 (-50.8 rounded). Going back, 38 mm is 14.96
  // tenths and shows as 15 again.
  r.xOffset = 1.5f;
  r.yOffset = -2.0f;
  r.units = kWatermarkUnitsInches;
  r.density = 30;
  r.angle = 10;
  r.scale = 100;
  const SInt16 result = run(&r, robot::Steps()
                                    .expectValue(kHorizontal, 15)
                                    .expectText(Target{'VPDE', kWEHorizontalFieldID}, "1.5")
                                    .expectValue(kVertical, -20)
                                    .click(Target{"Millimeters"})
                                    .expectValue(kUnits, 2)
                                    .expectValue(kHorizontal, 38)
                                    .expectValue(kVertical, -51)
                                    .expectText(Target{'VPDE', kWEHorizontalFieldID}, "38")
                                    .click(Target{"Inches"})
                                    .expectValue(kHorizontal, 15)
                                    .click(Target{"Millimeters"})
                                    .click(kOK));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(r.units, kWatermarkUnitsMillimeters);
  // The offset is stored from the rounded millimetres, so it ends as 38 / 25.4, about 1.496
  // inches, and not as the 1.5 it began with.
  EXPECT_FLOAT_EQ(r.xOffset, 38 / 25.4f);
  EXPECT_FLOAT_EQ(r.yOffset, -51 / 25.4f);
}

TEST_F(WatermarkEditor, TheHundredAndFirstCharacterIsRefused) {
  _WatermarkData r = blankRecord();
  // Exactly the limit: these hundred are accepted whole, and the appended X leaves the field
  // unchanged without blocking OK.
  const std::string hundred(100, 'W');
  const SInt16 result =
      run(&r, robot::Steps().type(kTextField, hundred).append(kTextField, "X").expectText(kTextField, hundred).click(kOK));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(r.text, hundred);
}

TEST_F(WatermarkEditor, ChosenPictureFillsTheFieldAndTextModeEmptiesTheFileName) {
  const std::string path = (dir_.path() / "logo.png").string();
  watermarktest::writeSolidPNG(path, 80, 40, 0x00FF00);
  _WatermarkData r = blankRecord();
  // The file answer is queued before the click on Choose, which opens the file dialog. Picture
  // mode swaps the enabled controls and shows the scale in place of the angle.
  SInt16 result = run(&r, robot::Steps()
                              .click(kPictureRadio)
                              .expectEnabled(kChoose)
                              .expectEnabled(kTextField, false)
                              .expectVisible(kScale)
                              .expectVisible(kAngle, false)
                              .chooseFile({path})
                              .click(kChoose)
                              .expectText(kFileField, "logo.png")
                              .click(kOK));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(r.kind, kWatermarkKindPicture);
  // The field and the name show only the last part of the path; the full path is kept separately
  // in the record.
  EXPECT_EQ(r.fileName, "logo.png");
  EXPECT_EQ(r.filePath, path);
  EXPECT_TRUE(r.text.empty());
  _WatermarkData stored;
  // A picture watermark is stored under its file name, as a text watermark is under its text.
  EXPECT_TRUE(load("logo.png", &stored));
  EXPECT_EQ(stored.filePath, path);

  // Back to a text: the file name goes from the record.
  result = run(&r, robot::Steps().click(kTextRadio).type(kTextField, "SAMPLE").click(kOK));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(r.kind, kWatermarkKindText);
  EXPECT_TRUE(r.fileName.empty());
  EXPECT_TRUE(r.filePath.empty());
  EXPECT_EQ(r.text, "SAMPLE");
}

TEST_F(WatermarkEditor, CenterPutsBothOffsetsBackToNothing) {
  _WatermarkData r = blankRecord();
  r.text = "DRAFT";
  r.kind = 1;
  r.fontName = "ArialMT";
  r.fontSize = 40;
  // Two inches show as 20 on the arrows, which makes the later 0 a real change and not just the
  // starting value.
  r.xOffset = 2;
  r.yOffset = 1;
  r.density = 50;
  r.scale = 100;
  const SInt16 result = run(&r, robot::Steps()
                                    .expectValue(kHorizontal, 20)
                                    .command(kWECommandCenter)
                                    .expectValue(kHorizontal, 0)
                                    .expectValue(kVertical, 0)
                                    .click(kOK));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(r.xOffset, 0);
  EXPECT_EQ(r.yOffset, 0);
}

TEST_F(WatermarkEditor, SwatchColourBecomesTheTextsColourOnAClickOrTheSpaceBar) {
  _WatermarkData r = blankRecord();
  // Each colour answer waits for the picker that the next action opens. The space bar reaches the
  // swatch only once it has the keyboard focus, so that is set first. The second answer replaces
  // the red of the click, and orange is what the record must hold at the end.
  const SInt16 result = run(&r, robot::Steps()
                                    .type(kTextField, "RED")
                                    .answerColor(RGBColor{65535, 0, 0})
                                    .call("click the swatch",
                                          [](WindowRef w) { ui::automation::click(swatchOf(w), kColorSwatchButtonPart); })
                                    .call("focus the swatch",
                                          [](WindowRef w) { SetKeyboardFocus(w, swatchOf(w), kColorSwatchButtonPart); })
                                    .answerColor(RGBColor{65535, 32768, 0})
                                    .pressKey(kSpaceCharCode)
                                    .click(kOK));
  EXPECT_EQ(result, 1);
  // Each 16-bit channel is divided by 65535, so 32768 becomes just over a half. The alpha stays at
  // 1.
  const float orange[4] = {1, 32768 / 65535.0f, 0, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(r.wellColor[i], orange[i]) << i;
    EXPECT_FLOAT_EQ(r.fontColor[i], orange[i]) << i;
  }
}

TEST_F(WatermarkEditor, CancelLeavesTheRecordAndTheLibraryFileByteForByte) {
  CreateDefaultWatermarks(bundle_);
  // Read after the defaults are written and before the editor opens, so any write made by the
  // dialog shows up as a difference.
  const std::string before = libraryBytes();
  _WatermarkData r;
  ASSERT_TRUE(load("DRAFT", &r));
  r.kind = 1;
  r.pageWidth = 612;
  r.pageHeight = 792;
  // The editor gets r itself, so a separate copy is needed to tell whether Cancel left it alone.
  const _WatermarkData original = r;
  // Changes the text, angle, units and colour, so that the editor has something of each kind to
  // throw away.
  const SInt16 result = run(&r, robot::Steps()
                                    .type(kTextField, "DRAFT COPY")
                                    .append(kTextField, " 2")
                                    .click(kAngle, kControlUpButtonPart)
                                    .click(Target{"Millimeters"})
                                    .answerColor(RGBColor{0, 65535, 0})
                                    .call("click the swatch",
                                          [](WindowRef w) { ui::automation::click(swatchOf(w), kColorSwatchButtonPart); })
                                    .click(kCancel));
  EXPECT_EQ(result, 2);
  EXPECT_EQ(libraryBytes(), before);
  EXPECT_EQ(r.text, original.text);
  EXPECT_EQ(r.angle, original.angle);
  EXPECT_EQ(r.units, original.units);
  // Index 1 is green, the channel that the answered colour would have set to 1.
  EXPECT_EQ(r.wellColor[1], original.wellColor[1]);
}

TEST_F(WatermarkEditor, NamesOfOtherWatermarksAndReservedNamesAreRefusedAtOK) {
  CreateDefaultWatermarks(bundle_);
  Owned<CFStringRef> font(shelltest::str("VK-ArialMT-VK"));
  // Only the four characters are copied, without the closing zero. The content does not matter
  // here, just that an entry exists under that name.
  Owned<CFDataRef> program(CFDataCreate(NULL, reinterpret_cast<const UInt8*>("%!PS"), 4));
  ASSERT_TRUE(storeFontData(kWatermarkLibraryFileName, font, program));
  // New with another watermark's name, then a font program's: each alert
  // keeps the dialog open; a free name is taken.
  _WatermarkData r = blankRecord();
  // The alert's answer is queued before the click on OK that raises it. A refused name stays in
  // the field, and type replaces the whole text, so the next name starts clean.
  SInt16 result = run(&r, robot::Steps()
                              .type(kTextField, "CONFIDENTIAL")
                              .answer(robot::Button::Default)
                              .click(kOK)
                              .type(kTextField, "VK-ArialMT-VK")
                              .answer(robot::Button::Default)
                              .click(kOK)
                              .expectText(kTextField, "VK-ArialMT-VK")
                              .type(kTextField, "SECRET")
                              .click(kOK));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(r.text, "SECRET");
  // Editing a watermark may keep its own name.
  _WatermarkData draft;
  ASSERT_TRUE(load("DRAFT", &draft));
  draft.pageWidth = 612, draft.pageHeight = 792;
  // One step of the arrow takes the density from 25 to 26. The name DRAFT is already in the
  // library, but it is this record's own.
  result = run(&draft, robot::Steps().click(kDensity, kControlUpButtonPart).click(kOK));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(draft.density, 26);
  _WatermarkData stored;
  ASSERT_TRUE(load("DRAFT", &stored));
  EXPECT_EQ(stored.density, 26);
  // Created by this test, so it is released below; loadFontData fills it.
  CFMutableDataRef out = CFDataCreateMutable(NULL, 0);
  EXPECT_TRUE(loadFontData(kWatermarkLibraryFileName, font, out));  // the program is still there
  CFRelease(out);
}

TEST_F(WatermarkEditor, FontDialogStoresThePostScriptNameOnOKOnly) {
  struct Case {
    const char* name;
    const char* initialFont;
    robot::Steps fontSteps;
    const char* fontAfter;
    SInt32 sizeAfter;
  };
  // The popup lists display names while the record keeps PostScript names, so DejaVu Sans Bold is
  // stored as DejaVuSans-Bold. An unknown font leaves the popup on its first item, and OK without
  // a choice must not turn that item into the record's font.
  const Case cases[] = {
      {"chosen and confirmed", "ArialMT",
       robot::Steps().expectSelected(kFontPopup, "Liberation Sans").choose(kFontPopup, robot::Item{"DejaVu Sans Bold"}).type(
           Target{'VPDE', kFontPanelSizeFieldID}, "48").click(kOK),
       "DejaVuSans-Bold", 48},
      {"chosen and cancelled", "ArialMT",
       robot::Steps().choose(kFontPopup, robot::Item{"DejaVu Sans Bold"}).click(kCancel), "ArialMT", 72},
      {"unknown font confirmed as shown", "NoSuchFont", robot::Steps().expectValue(kFontPopup, 1).click(kOK),
       "NoSuchFont", 72},
      {"unknown font replaced by a choice", "NoSuchFont",
       robot::Steps().choose(kFontPopup, robot::Item{"DejaVu Serif"}).click(kOK), "DejaVuSerif", 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _WatermarkData r = blankRecord();
    r.text = "FONT";
    r.kind = 1;
    r.fontName = c.initialFont;
    r.fontSize = 72;
    r.density = 50;
    r.scale = 100;
    // The click on the font button opens the second dialog, which plays its own steps before the
    // editor goes on. The editor itself always ends with OK, so where the font dialog was
    // cancelled it is that Cancel which keeps the old font and size. Later rounds find FONT
    // already stored and may keep it, as it is the name their record came with.
    const SInt16 result = run(&r, robot::Steps().click(kFontButton).click(kOK), c.fontSteps);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(r.fontName, c.fontAfter);
    EXPECT_EQ(r.fontSize, c.sizeAfter);
  }
}

TEST_F(WatermarkEditor, SystemFontPanelChoiceStoresTheFacesPostScriptName) {
  _WatermarkData r = blankRecord();
  // Here the font comes from the system's panel instead of the editor's dialog. The panel is
  // opened by a command, and its choice reaches the record by way of the editor.
  const SInt16 result = run(&r, robot::Steps()
                                    .type(kTextField, "PANEL")
                                    .command(kWECommandShowFonts)
                                    .chooseFont("DejaVu Sans Bold Oblique", 36)
                                    .closeFontPanel()
                                    .click(kOK));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(r.fontName, "DejaVuSans-BoldOblique");
  EXPECT_EQ(r.fontSize, 36);
  // The panel is a window of its own, so it must not be left open once the editor has ended.
  EXPECT_FALSE(robot::fontPanelVisible());
}

TEST_F(WatermarkEditor, FontListIsEveryFontInNumericNameOrder) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // Digits compare as numbers: Font 2 comes before Font 10, although the character 1 sorts before
  // 2. A longer name follows the one it begins with.
  for (const Case& c : {Case{"Font 2", "Font 10", -1}, Case{"Font 10", "Font 9", 1}, Case{"Font 10", "Font 10", 0},
                        Case{"Arial", "Courier", -1}, Case{"Font 2 Bold", "Font 2", 1}}) {
    Owned<CFStringRef> a(shelltest::str(c.a)), b(shelltest::str(c.b));
    const int got = CompareFontNames(a, b);
    // Reduces the result to -1, 0 or 1, since only its sign matters.
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
  }
  // The popup: one item per font the database lists, in that order.
  _WatermarkData r = blankRecord();
  r.text = "LIST";
  r.fontName = "ArialMT";
  r.fontSize = 72;
  std::vector<std::string> items;
  // The items are copied out while the font dialog is open, since its menu is read from the live
  // window. Both dialogs are cancelled, so nothing is stored.
  run(&r, robot::Steps().click(kFontButton).click(kCancel),
      robot::Steps()
          .call("read the list",
                [&](WindowRef w) {
                  items = robot::menuItemTexts(robot::menuOf(robot::findControl(w, kFontPopup)));
                })
          .snapshot(producttest::picturePath("FontPanel.png"))
          .click(kCancel));
  size_t fonts = 0;
  ATSFontIterator it = NULL;
  ASSERT_EQ(ATSFontIteratorCreate(kATSFontContextLocal, NULL, NULL, kATSOptionFlagsUnRestrictedScope, &it), noErr);
  // Counts the fonts independently of the popup; the loop stops at the first answer other than
  // noErr, which also marks the end of the list.
  for (ATSFontRef f = 0; ATSFontIteratorNext(it, &f) == noErr;) ++fonts;
  ATSFontIteratorRelease(&it);
  // With too few fonts the order check below would prove little.
  ASSERT_GT(fonts, 3u);
  EXPECT_EQ(items.size(), fonts);
  for (size_t i = 1; i < items.size(); ++i) {
    Owned<CFStringRef> a(shelltest::str(items[i - 1])), b(shelltest::str(items[i]));
    // Neighbours may compare equal, so two faces with the same name are no failure.
    EXPECT_LE(CompareFontNames(a, b), 0) << items[i - 1] << " before " << items[i];
  }
}

// Counts the draws of the control it is installed on, passing each on.
OSStatus countDraw(EventHandlerCallRef, EventRef, void* count) {
  ++*static_cast<int*>(count);
  // Reporting the event as unhandled lets the control's own handler run after this one; noErr
  // would stop the event here and the preview would not be drawn.
  return eventNotHandledErr;
}

TEST_F(WatermarkEditor, EveryTextEditRedrawsThePreviewAndHelpOpensTheEditorsPage) {
  _WatermarkData r = blankRecord();
  // Both counters are captured by reference and have to outlive the dialog, which holds while
  // run() is on the stack.
  int draws = 0, before = 0;
  EventHandlerUPP upp = NewEventHandlerUPP(countDraw);
  // The list of requests may already have entries, so the test looks for exactly one more instead
  // of a total.
  const size_t helpBefore = robot::helpRequests().size();
  // Each step compares with the count left by the step before. It asks for more draws and not for
  // an exact number, since a window may also draw for other reasons. The counter goes in before
  // the first character so that its draw is seen.
  const SInt16 result = run(
      &r, robot::Steps()
              .call("count the preview's draws",
                    [&](WindowRef w) {
                      static const EventTypeSpec kDraw = {kEventClassControl, kEventControlDraw};
                      InstallControlEventHandler(robot::findControl(w, Target{'VPDE', kWEPreviewID}), upp, 1, &kDraw,
                                                 &draws, NULL);
                    })
              .append(kTextField, "A")
              .call("one draw for the first character", [&](WindowRef) { EXPECT_GE(draws, 1); before = draws; })
              .append(kTextField, "B")
              .call("another for the second", [&](WindowRef) { EXPECT_GT(draws, before); before = draws; })
              .pressKey(kBackspaceCharCode)
              .call("and for a deletion", [&](WindowRef) { EXPECT_GT(draws, before); })
              .command(kWECommandHelp)
              .click(kOK));
  // The handler pointer is in use while the window exists, so it is disposed of only after the
  // dialog has returned.
  DisposeEventHandlerUPP(upp);
  EXPECT_EQ(result, 1);
  // The B was deleted again with the backspace, and asking for help neither closed the editor nor
  // changed the text.
  EXPECT_EQ(r.text, "A");
  const std::vector<ui::help::Request> help = robot::helpRequests();
  ASSERT_EQ(help.size(), helpBefore + 1);
  EXPECT_EQ(help.back().page, "Layout_Watermark/Watermark/M_Watermark_Editor.htm");
  EXPECT_FALSE(help.back().file.empty());
}

TEST_F(WatermarkEditor, SavesPicturesOfTheTextAndPictureModes) {
  const std::string path = (dir_.path() / "stamp.png").string();
  watermarktest::writeSolidPNG(path, 300, 150, 0x3060C0);
  _WatermarkData r = blankRecord();
  // Takes one picture per mode in a single run. The editor is cancelled at the end, so the text
  // and the picture never reach the library.
  run(&r, robot::Steps()
              .type(kTextField, "CONFIDENTIAL")
              .snapshot(producttest::picturePath("WatermarkEditor.png"))
              .click(kPictureRadio)
              .chooseFile({path})
              .click(kChoose)
              .snapshot(producttest::picturePath("WatermarkEditor-picture.png"))
              .click(kCancel));
}

}  // namespace
