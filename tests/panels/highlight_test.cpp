// The highlight-colour record: its dictionary form, summary and preview
// pictures; the setup dialog and the custom colour dialogs driven by the
// robot from the product's own nib, with the colour preview read back from
// the window's pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "panels/HighlightColor.h"
#include "panels/HighlightColorDialog.h"
#include "platform/graphics/GraphicsImpl.h"
#include "platform/robot.h"
#include "platform/ui/ViewDrawing.h"
#include "services/TicketAccess.h"
#include "support/NumberDictionary.h"
#include "support/ProductFixture.h"

namespace {

using producttest::take;
using shelltest::Owned;
using testsupport::numberDictionary;

// Checks the highlight colour record from its stored form up to its dialogs. The first tests turn
// an HLC_Options into a dictionary and back, then into summary text, picture names and a preview
// colour. The dialog tests queue robot steps under a dialog's name and then run the modal call,
// which plays them; a nested dialog takes its steps from its own queue. Everything must therefore
// be queued before the run starts, and the outcome is read from options_ and result_ afterwards.
constexpr SInt32 kUnset = kSettingMapUnsetValue;

HLC_Options defaults() {
  HLC_Options o;
  InitializeHighlightColorOptions(&o);
  return o;
}

// The number under key; a missing one reads as -12345, which no case expects.
SInt32 numberAt(CFDictionaryRef dict, const char* key) { return testsupport::numberIn(dict, key); }

// ---- Dictionary form ---------------------------------------------------------

TEST(HighlightColorDictionary, TheDefaultRecordWritesEveryKeyInOrder) {
  HLC_Options o = defaults();
  Owned<CFMutableDictionaryRef> d(CreateTicketFromHighlightColorOptions(&o, 0));
  ASSERT_TRUE(d);
  // Sized from the dictionary's own count, so a missing or additional key changes the list
  // compared below.
  std::vector<const void*> keys(CFDictionaryGetCount(d));
  CFDictionaryGetKeysAndValues(d, keys.data(), nullptr);
  std::vector<std::string> names;
  for (const void* k : keys) names.push_back(shelltest::utf8(static_cast<CFStringRef>(k)));
  // Compared by position and letter for letter, so this relies on the dictionary giving its keys
  // back in the order they were added, and "HiglightPrintingColor" must stay spelled as it is.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "HiglightPrintingColor", "HighlightMappingAlgorithm", "HighlightMismatchAction",
                       "HighlightMappingColor", "HighlightOrvelMappingColor", "HighlightOrvelPrintingColor",
                       "HighlightColorMappingRGB", "HighlightColorMappingR", "HighlightColorMappingG",
                       "HighlightColorMappingB", "HighlightColorMappingH", "HighlightColorMappingS",
                       "HighlightColorMappingV", "HighlightColorPrintingRGB", "HighlightColorPrintingR",
                       "HighlightColorPrintingG", "HighlightColorPrintingB", "HighlightColorPrintingH",
                       "HighlightColorPrintingS", "HighlightColorPrintingV"}));
  // Choices that are unset are still written, with the unset value as their number, rather than
  // left out.
  for (const char* key : {"HiglightPrintingColor", "HighlightMappingAlgorithm", "HighlightMismatchAction",
                          "HighlightMappingColor"})
    EXPECT_EQ(numberAt(d, key), kUnset) << key;
  // 12 is also the lowest number the dialog for these two fields accepts.
  EXPECT_EQ(numberAt(d, "HighlightOrvelMappingColor"), 12);
  EXPECT_EQ(numberAt(d, "HighlightOrvelPrintingColor"), 12);
  EXPECT_EQ(numberAt(d, "HighlightColorMappingRGB"), 1);
  EXPECT_EQ(numberAt(d, "HighlightColorPrintingRGB"), 1);
  EXPECT_EQ(numberAt(d, "HighlightColorPrintingV"), 0);
}

// Each case: the record's components, what the dictionary holds, and what
// reads back.
struct ComponentCase {
  const char* name;
  bool rgb;
  // Red, green, blue when rgb is true, otherwise hue, saturation, value.
  SInt32 in[3];
  SInt32 stored[3];
};

class HighlightColorComponents : public ::testing::TestWithParam<ComponentCase> {};

// Fills the mapping and printing colours with the same three components, so a mix-up between the
// two models or a wrong scale shows for either role.
TEST_P(HighlightColorComponents, AreStoredScaledAndReadBackUnchanged) {
  const ComponentCase& c = GetParam();
  HLC_Options o = defaults();
  o.mappingColor = kHighlightCustomColor;
  o.mappingIsRGB = c.rgb;
  // Pointers to the fields let the same loops serve both models; for HSV they are redirected to
  // the other three fields.
  SInt32* mapping[3] = {&o.mappingR, &o.mappingG, &o.mappingB};
  SInt32* printing[3] = {&o.printingR, &o.printingG, &o.printingB};
  if (!c.rgb) {
    mapping[0] = &o.mappingH, mapping[1] = &o.mappingS, mapping[2] = &o.mappingV;
    printing[0] = &o.printingH, printing[1] = &o.printingS, printing[2] = &o.printingV;
  }
  for (int i = 0; i < 3; ++i) *mapping[i] = *printing[i] = c.in[i];
  Owned<CFMutableDictionaryRef> d(CreateTicketFromHighlightColorOptions(&o, 4));
  const char* letters = c.rgb ? "RGB" : "HSV";
  for (int i = 0; i < 3; ++i) {
    // printingIsRGB is left at its default of true even in the HSV cases, so this also shows that
    // the HSV components are written whatever that flag says.
    for (const char* role : {"Mapping", "Printing"}) {
      const std::string key = std::string("HighlightColor") + role + letters[i];
      EXPECT_EQ(numberAt(d, key.c_str()), c.stored[i]) << key;
    }
  }
  EXPECT_EQ(numberAt(d, "HighlightColorMappingRGB"), c.rgb ? 1 : 0);
  // Starts from zeroes and not from the defaults, so a non-zero component found below must have
  // come out of the dictionary.
  HLC_Options back{};
  SetHighlightColorOptionsFromTicket(&back, d);
  EXPECT_EQ(back.mappingIsRGB, c.rgb);
  EXPECT_EQ(back.mappingColor, kHighlightCustomColor);
  SInt32* backMapping[3] = {&back.mappingR, &back.mappingG, &back.mappingB};
  SInt32* backPrinting[3] = {&back.printingR, &back.printingG, &back.printingB};
  if (!c.rgb) {
    backMapping[0] = &back.mappingH, backMapping[1] = &back.mappingS, backMapping[2] = &back.mappingV;
    backPrinting[0] = &back.printingH, backPrinting[1] = &back.printingS, backPrinting[2] = &back.printingV;
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(*backMapping[i], c.in[i]) << i;
    EXPECT_EQ(*backPrinting[i], c.in[i]) << i;
  }
}

// RGB components are stored times 257, which maps 255 to 65535 and 128 to 32896; shifting 32896
// right by 8 gives 128 again. HSV components are stored times 100, so 360 becomes 36000. The
// lambda turns each case's name into part of the test's name, so names must be unique and limited
// to letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, HighlightColorComponents,
                         ::testing::Values(ComponentCase{"sRGB", true, {255, 0, 128}, {65535, 0, 32896}},
                                           ComponentCase{"HSV", false, {360, 100, 50}, {36000, 10000, 5000}},
                                           ComponentCase{"HSVZero", false, {0, 0, 0}, {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HighlightColorDictionary, MissingOrNonNumberKeysReadAsTheDefaults) {
  HLC_Options o{};  // everything 0 / false
  o.printingColor = 3;
  // With no dictionary at all the record is still overwritten: the 3 just stored and all the
  // zeroes must give way to the defaults.
  SetHighlightColorOptionsFromTicket(&o, nullptr);
  HLC_Options d = defaults();
  // Compares the whole record, so a field added to it later is covered without a change here.
  EXPECT_EQ(std::memcmp(&o, &d, sizeof o), 0);

  // Values the form never writes still read by its rules: the components
  // shift right by 8 (arithmetic) and divide by 100 (towards zero).
  Owned<CFMutableDictionaryRef> dict(numberDictionary({{"HighlightMappingColor", 9},
                                                       {"HighlightColorMappingRGB", 0},
                                                       {"HighlightColorMappingR", 511},
                                                       {"HighlightColorMappingG", -256},
                                                       {"HighlightColorMappingH", 12399},
                                                       {"HighlightColorMappingS", -150},
                                                       {"HighlightOrvelPrintingColor", 200}}));
  // The text looks like a number, but a string is not converted; the setting must read as unset
  // and not as 1.
  CFDictionarySetValue(dict.get(), CFSTR("HiglightPrintingColor"), CFSTR("1"));
  // Two keys are missing on purpose: printingIsRGB and orvelMappingColor have to come out as their
  // defaults, true and 12.
  SetHighlightColorOptionsFromTicket(&o, dict);
  EXPECT_EQ(o.mappingColor, 9);
  EXPECT_FALSE(o.mappingIsRGB);
  EXPECT_TRUE(o.printingIsRGB);
  EXPECT_EQ(o.mappingR, 1);
  // -256 shifted right by 8 is -1, whereas dividing by the writing scale of 257 would give 0.
  EXPECT_EQ(o.mappingG, -1);
  EXPECT_EQ(o.mappingH, 123);
  // -150 / 100 cut towards zero is -1; rounding down would give -2.
  EXPECT_EQ(o.mappingS, -1);
  EXPECT_EQ(o.printingColor, kUnset);  // a string is no number
  EXPECT_EQ(o.orvelPrintingColor, 200);
  EXPECT_EQ(o.orvelMappingColor, 12);
}

// ---- Summary and previews ----------------------------------------------------

class HighlightColorSummary : public producttest::ProductTest {};

TEST_F(HighlightColorSummary, ALinePerChoiceInTheOrderOfTheSummary) {
  struct Case {
    SInt32 algorithm, mapping, printing, mismatch;
    JobContext context;
    std::string text;
  };
  // An unset choice gets no line. Only when all four are unset does a single phrase replace the
  // list, and the context picks it: 0 gives "Printer Default" and 4 gives "Use Job Setting". The
  // other rows show the fixed order of algorithm, mapping, printing, mismatch.
  const Case cases[] = {
      {kUnset, kUnset, kUnset, kUnset, 0, "Printer Default"},
      {kUnset, kUnset, kUnset, kUnset, 4, "Use Job Setting"},
      {5, kUnset, kUnset, kUnset, 0, "Mapping Algorithm: Monochrome"},
      {kUnset, 15, 15, kUnset, 0, "Mapping Color: Orvel Custom Color\nPrinting Color: Orvel Custom Color"},
      {kUnset, 13, kUnset, 2, 4, "Mapping Color: Custom Color\nColor Mismatch: Cancel Job"},
      {2, 9, 8, 1, 0,
       "Mapping Algorithm: Pictorial\nMapping Color: Black\nPrinting Color: Royal Blue\n"
       "Color Mismatch: Use Loaded Color"},
  };
  for (const Case& c : cases) {
    HLC_Options o = defaults();
    o.mappingAlgorithm = c.algorithm;
    o.mappingColor = c.mapping;
    o.printingColor = c.printing;
    o.mismatchAction = c.mismatch;
    EXPECT_EQ(take(CopyHighlightColorSummary(bundle_, &o, c.context)), c.text);
  }
  HLC_Options o = defaults();
  EXPECT_EQ(UpdateHighlightColorSummary(bundle_, nullptr, &o, 0), paramErr);
  // The control is a made-up non-null pointer, so the missing bundle must be refused before the
  // control is touched.
  EXPECT_EQ(UpdateHighlightColorSummary(nullptr, reinterpret_cast<ControlRef>(1), &o, 0), paramErr);
}

TEST_F(HighlightColorSummary, EveryPreviewNamesAPictureOfTheBundle) {
  struct Case {
    SInt32 preview, value;
    const char* picture;  // nullptr: none
  };
  // Several values may share a picture: algorithms 1 and 5, and mapping colours 13 and 15. The
  // unset value has a picture of its own, while numbers outside a choice's values, such as
  // algorithm 6 or printing colour 16, have none.
  const Case cases[] = {
      {kHLCAlgorithmPreviewID, 1, "ImageOptions_HighlightColor_ImgType_Auto.gif"},
      {kHLCAlgorithmPreviewID, 5, "ImageOptions_HighlightColor_ImgType_Auto.gif"},
      {kHLCAlgorithmPreviewID, 3, "ImageOptions_HighlightColor_ImgType_Text&Graphics.gif"},
      {kHLCAlgorithmPreviewID, kUnset, "ImageOptions_HighlightColor_ImgType_PrnDef.gif"},
      {kHLCAlgorithmPreviewID, 6, nullptr},
      {kHLCMappingPreviewID, 8, "ImageOptions_HighlightColor_DocColor_Royal.gif"},
      {kHLCMappingPreviewID, 13, "ImageOptions_HighlightColor_DocColor_Custom.gif"},
      {kHLCMappingPreviewID, 15, "ImageOptions_HighlightColor_DocColor_Custom.gif"},
      {kHLCPrintingPreviewID, 14, "ImageOptions_HighlightColor_PrintedColor_UseLoaded.gif"},
      {kHLCPrintingPreviewID, kUnset, "ImageOptions_HighlightColor_PrintedColor_PrnDef.gif"},
      {kHLCPrintingPreviewID, 16, nullptr},
      {kHLCMismatchPreviewID, 3, "ImageOptions_HighlightColor_Mismatch_HoldJob.gif"},
      {kHLCMismatchPreviewID, 0, nullptr},
  };
  for (const Case& c : cases) {
    CFStringRef name = HighlightColorPreviewPicture(c.preview, c.value);
    if (!c.picture) {
      EXPECT_EQ(name, nullptr) << c.preview << " " << c.value;
      // Without a picture there is no name to convert or look up.
      continue;
    }
    EXPECT_EQ(producttest::utf8(name), c.picture);
    // The right name is not enough: the bundle must also hold an image under it.
    EXPECT_NE(ImageImportManager::componentForFilename(name), nullptr) << c.picture;
  }
  // Every value of the colour maps has its two pictures in the bundle.
  for (const _SettingMap* map : {HighlightMappingColorMap, HighlightPrintingColorMap})
    for (const _SettingMap* row = map; row->key; ++row)
      for (SInt32 preview : {kHLCMappingPreviewID, kHLCPrintingPreviewID})
        EXPECT_NE(ImageImportManager::componentForFilename(HighlightColorPreviewPicture(preview, row->value)),
                  nullptr)
            << row->value;
}

TEST(HighlightColorPreview, FullComponentsGiveFullColoursRatherThanWrapping) {
  struct Case {
    bool rgb;
    SInt32 c1, c2, c3;
    RGBColor colour;
  };
  // Hue 360 must give the same red as hue 0, and a full component must reach the top of the 16-bit
  // range instead of overflowing to a dark colour.
  const Case cases[] = {
      {true, 255, 0, 128, {0xFF00, 0, 0x8000}},
      {false, 0, 100, 100, {0xFFFF, 0, 0}},
      {false, 360, 100, 100, {0xFFFF, 0, 0}},
      {false, 120, 100, 100, {0, 0xFFFF, 0}},
      {false, 240, 100, 50, {0, 0, 0x8000}},
      {false, 0, 0, 100, {0xFFFF, 0xFFFF, 0xFFFF}},
  };
  for (const Case& c : cases) {
    RGBColor got = HighlightColorPreviewColor(c.rgb, c.c1, c.c2, c.c3);
    // Only the high byte of each component counts, so 0xFF00 and 0xFFFF both compare as 255, and
    // half brightness as 128. Vectors make a failure print all three components together.
    EXPECT_EQ(std::vector<int>({got.red >> 8, got.green >> 8, got.blue >> 8}),
              std::vector<int>({c.colour.red >> 8, c.colour.green >> 8, c.colour.blue >> 8}))
        << c.c1 << " " << c.c2 << " " << c.c3;
  }
}

// ---- The dialogs -------------------------------------------------------------

const robot::Target kOK{'VPDE', kHLCOKButtonID};
// The same OK and Cancel IDs are used in the setup dialog and in both custom colour dialogs; the
// queue a step stands in decides which window it acts on.
const robot::Target kCancel{'VPDE', kHLCCancelButtonID};
const robot::Target kPrinting{'VPDE', kHLCPrintingPopupID};
const robot::Target kAlgorithm{'VPDE', kHLCAlgorithmPopupID};
const robot::Target kMismatch{'VPDE', kHLCMismatchPopupID};
const robot::Target kMapping{'VPDE', kHLCMappingPopupID};
const robot::Target kColorType{'VPDE', kHLCColorTypePopupID};
// One set of three fields serves both colour models; the labels beside them change with the colour
// type, for example from "Hue:" to "Red:".
const robot::Target kField[3] = {{'VPDE', kHLCComponent1FieldID}, {'VPDE', kHLCComponent2FieldID},
                                 {'VPDE', kHLCComponent3FieldID}};
const robot::Target kLabel[3] = {{'VPDE', kHLCComponent1LabelID}, {'VPDE', kHLCComponent2LabelID},
                                 {'VPDE', kHLCComponent3LabelID}};
const robot::Target kOrvelField{'VPDE', kHLCOrvelFieldID};
// The names that steps are queued under, one for each dialog.
#define kSetup "HighlightColorSetupDialog"
#define kCustom "CustomHighlightColorSetupDialog"
#define kOrvel "CustomOrvelHighlightColorSetupDialog"

// Holds the record the dialogs edit and the button they report. GoogleTest builds a new fixture
// for each test, so every test starts from the default record.
class HighlightColorDialogTest : public producttest::ProductTest {
 protected:
  OSStatus runSetup() {
    // Cleared before each run, so a 1 or 2 left by an earlier run cannot pass for this one's
    // answer.
    result_ = 0;
    return RunModalHighlightColorSetupDialog(bundle_, 0, &options_, &result_);
  }
  // The mode picks both the dialog and the fields it edits: the highlight mapping mode runs the
  // sRGB/HSV dialog, the Orvel mapping mode the one with the single number.
  OSStatus runCustom(long mode) {
    result_ = 0;
    return RunModalCustomHighlightColorSetupDialog(bundle_, 0, mode, &options_, &result_);
  }

  HLC_Options options_ = defaults();
  short result_ = 0;
};

TEST_F(HighlightColorDialogTest, OKTakesTheFourChoicesAndCancelNone) {
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // Queued first, because the run below is modal and returns only when a step has closed the
  // dialog.
  bot.queue(kSetup, robot::Steps()
                        .expectSelected(kAlgorithm, "Printer Default")
                        .expectItems(kMismatch, {"Printer Default", "Cancel Job", "Hold Job", "Use Loaded Color"})
                        .choose(kAlgorithm, "Presentation")
                        .choose(kMapping, "Cyan")
                        .choose(kPrinting, "Ruby")
                        .choose(kMismatch, "Hold Job")
                        .snapshot(producttest::picturePath("HighlightColorSetupDialog.png"))
                        .click(kOK));
  ASSERT_EQ(runSetup(), noErr);
  EXPECT_EQ(result_, 1);
  // The popup titles come back as setting values: Presentation is 3, Cyan 4, Ruby 10 and Hold Job
  // 3.
  EXPECT_EQ(std::vector<SInt32>({options_.mappingAlgorithm, options_.mappingColor, options_.printingColor,
                                 options_.mismatchAction}),
            std::vector<SInt32>({3, 4, 10, 3}));

  const HLC_Options before = options_;
  // The second run must open with the values the first one stored, then change two popups and
  // throw both changes away.
  bot.queue(kSetup, robot::Steps()
                        .expectSelected(kMapping, "Cyan")
                        .choose(kAlgorithm, "Automatic")
                        .choose(kMismatch, "Printer Default")
                        .click(kCancel));
  ASSERT_EQ(runSetup(), noErr);
  // Cancel is reported through the result, 2 against 1 for OK; the call itself still returns
  // noErr.
  EXPECT_EQ(result_, 2);
  EXPECT_EQ(std::memcmp(&options_, &before, sizeof before), 0);
}

TEST_F(HighlightColorDialogTest, CancellingTheCustomColourPutsTheMappingPopupBack) {
  options_.mappingColor = 2;  // green
  options_.mappingR = 10;
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // Choosing a custom entry opens a nested dialog, which plays its own queue to the end before the
  // next step here runs. After its Cancel the popup returns to what it showed before, Green for
  // mapping and Printer Default for printing, not to the custom entry.
  bot.queue(kSetup, robot::Steps()
                        .choose(kMapping, "Custom Color")
                        .expectSelected(kMapping, "Green")
                        .choose(kPrinting, "Orvel Custom Color")
                        .expectSelected(kPrinting, "Printer Default")
                        .click(kOK));
  bot.queue(kCustom, robot::Steps().type(kField[0], "200").click(kCancel));
  bot.queue(kOrvel, robot::Steps().type(kOrvelField, "99").click(kCancel));
  ASSERT_EQ(runSetup(), noErr);
  // The outer dialog ends with OK, so its choices are stored. Finding 10 and 12 instead of the
  // typed 200 and 99 shows that the nested Cancel dropped them.
  EXPECT_EQ(result_, 1);
  EXPECT_EQ(options_.mappingColor, 2);
  EXPECT_EQ(options_.printingColor, kUnset);
  EXPECT_EQ(options_.mappingR, 10);
  EXPECT_EQ(options_.orvelPrintingColor, 12);
}

TEST_F(HighlightColorDialogTest, ANestedOKThenAnOuterCancelLeavesTheCallerUnchanged) {
  const HLC_Options before = options_;
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.queue(kSetup, robot::Steps()
                        .choose(kMapping, "Custom Color")
                        .expectSelected(kMapping, "Custom Color")
                        .choose(kPrinting, "Orvel Custom Color")
                        .expectSelected(kPrinting, "Orvel Custom Color")
                        .click(kCancel));
  // A nested OK hands its value to the setup dialog, where the popup keeps the custom entry, but
  // nothing may reach the caller's record before the outer OK.
  bot.queue(kCustom, robot::Steps().type(kField[0], "200").click(kOK));
  bot.queue(kOrvel, robot::Steps().type(kOrvelField, "99").click(kOK));
  ASSERT_EQ(runSetup(), noErr);
  EXPECT_EQ(result_, 2);
  EXPECT_EQ(std::memcmp(&options_, &before, sizeof before), 0);

  // The same confirmed by the outer OK.
  bot.queue(kSetup, robot::Steps().choose(kMapping, "Custom Color").choose(kPrinting, "Orvel Custom Color").click(kOK));
  bot.queue(kCustom, robot::Steps().type(kField[0], "200").click(kOK));
  bot.queue(kOrvel, robot::Steps().type(kOrvelField, "99").click(kOK));
  ASSERT_EQ(runSetup(), noErr);
  EXPECT_EQ(options_.mappingColor, kHighlightCustomColor);
  EXPECT_EQ(options_.mappingR, 200);
  EXPECT_EQ(options_.printingColor, kHighlightOrvelCustomColor);
  EXPECT_EQ(options_.orvelPrintingColor, 99);
  // The printing number was edited, so the mapping number, a separate field, keeps its default.
  EXPECT_EQ(options_.orvelMappingColor, 12);
}

TEST_F(HighlightColorDialogTest, TheCustomColourIsSRGBOrHSVAndClampsWhenTheTypeChanges) {
  // Each HSV value tests something: hue 300 is too large for a red component, while 40 and 100
  // fit. The old red 7 must be replaced.
  options_.mappingIsRGB = false;
  options_.mappingH = 300;
  options_.mappingS = 40;
  options_.mappingV = 100;
  options_.mappingR = 7;
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.queue(kCustom, robot::Steps()
                         .expectSelected(kColorType, "HSV")
                         .expectText(kLabel[0], "Hue:")
                         .expectText(kField[0], "300")
                         .choose(kColorType, "sRGB")
                         .expectText(kLabel[2], "Blue:")
                         .expectText(kField[0], "255")  // 300 is beyond sRGB's 255
                         .expectText(kField[1], "40")
                         .click(kOK));
  ASSERT_EQ(runCustom(kCustomHighlightMappingColorMode), noErr);
  EXPECT_EQ(result_, 1);
  EXPECT_TRUE(options_.mappingIsRGB);
  // Changing the type keeps the numbers and does not convert the colour: hue 300 is cut to red
  // 255, saturation 40 becomes green 40 and value 100 becomes blue 100.
  EXPECT_EQ(std::vector<SInt32>({options_.mappingR, options_.mappingG, options_.mappingB}),
            std::vector<SInt32>({255, 40, 100}));
  EXPECT_EQ(options_.mappingH, 300);  // the other model's components stay
}

TEST_F(HighlightColorDialogTest, TheMakerNumberTakesOnly12To254) {
  options_.orvelMappingColor = 50;
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // A refused OK leaves the dialog open with the nearest accepted number in the field, 254 for 300
  // and 12 for 11. Only the third OK closes it, which also shows that the limit 254 itself is
  // accepted.
  bot.queue(kOrvel, robot::Steps()
                        .expectText(kOrvelField, "50")
                        .type(kOrvelField, "300")
                        .click(kOK)  // refused: the field shows what it takes
                        .expectText(kOrvelField, "254")
                        .snapshot(producttest::picturePath("CustomOrvelHighlightColorSetupDialog.png"))
                        .type(kOrvelField, "11")
                        .click(kOK)
                        .expectText(kOrvelField, "12")
                        .type(kOrvelField, "254")
                        .click(kOK));
  // The count is a running total, so it is read before the run and compared afterwards: two
  // refused entries must add at least two beeps.
  const UInt32 beeps = PlatformBeepCount();
  ASSERT_EQ(runCustom(kCustomOrvelMappingColorMode), noErr);
  EXPECT_EQ(result_, 1);
  EXPECT_EQ(options_.orvelMappingColor, 254);
  EXPECT_EQ(options_.orvelPrintingColor, 12);
  EXPECT_GE(PlatformBeepCount(), beeps + 2);
}

// The colour the preview's middle pixel shows, as 8-bit components.
std::vector<int> previewPixel(WindowRef window) {
  graphics::SurfacePtr picture = ui::renderWindow(window);
  ControlRef preview = robot::findControl(window, {'VPDE', kHLCColorPreviewID});
  Rect r{};
  GetControlBounds(preview, &r);
  // The control's bounds are used directly as picture coordinates, which needs one pixel per unit
  // and a shared origin. The middle keeps the sample away from the control's border.
  const uint32_t p = graphics::pixelAt(picture.get(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so a pixel ending in FF0080
  // gives 255, 0, 128. Higher bits are ignored.
  return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

TEST_F(HighlightColorDialogTest, ThePreviewPaintsFullySaturatedAndBrightColours) {
  struct Case {
    const char* type;
    const char* values[3];
    std::vector<int> pixel;
  };
  const Case cases[] = {
      {"HSV", {"0", "100", "100"}, {255, 0, 0}},
      {"HSV", {"360", "100", "100"}, {255, 0, 0}},
      {"HSV", {"120", "100", "100"}, {0, 255, 0}},
      {"HSV", {"0", "0", "100"}, {255, 255, 255}},
      {"sRGB", {"255", "0", "128"}, {255, 0, 128}},
  };
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  for (const Case& c : cases) {
    // Captured by reference in a step that runs only inside runCustom below, so it has to outlive
    // that call.
    std::vector<int> seen;
    robot::Steps steps;
    // The type goes first because changing it clamps the fields, and the dialog opens as sRGB,
    // where a hue of 360 would be beyond the limit.
    steps.choose(kColorType, c.type);
    for (int i = 0; i < 3; ++i) steps.type(kField[i], c.values[i]);
    // Reads the pixel while the window is still open, after all three fields have been typed and
    // before Cancel closes it.
    steps.call("read the preview", [&seen](WindowRef w) { seen = previewPixel(w); });
    // Takes the picture for one case only. The std::string makes this a comparison of text; two
    // char pointers would be compared by address.
    if (c.values[0] == std::string("120"))
      steps.snapshot(producttest::picturePath("CustomHighlightColorSetupDialog.png"));
    // Cancel leaves options_ as it was, so each case starts from the same default record.
    steps.click(kCancel);
    bot.queue(kCustom, std::move(steps));
    ASSERT_EQ(runCustom(kCustomHighlightMappingColorMode), noErr);
    EXPECT_EQ(seen, c.pixel) << c.type << " " << c.values[0] << " " << c.values[1] << " " << c.values[2];
  }
}

TEST_F(HighlightColorDialogTest, HelpOpensTheHighlightColourPage) {
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // Help must not end the dialog, since the Cancel step after it still needs the window.
  bot.queue(kSetup, robot::Steps().click({'VPDE', kHLCHelpButtonID}).click(kCancel));
  ASSERT_EQ(runSetup(), noErr);
  EXPECT_TRUE(robot::missingHelpPages().empty());
  const auto requests = robot::helpRequests();
  // Stops here when nothing was requested, as back() on an empty list is undefined.
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().page, "image_options/db_highlight_color.htm");
  EXPECT_TRUE(requests.back().found);
}

}  // namespace
