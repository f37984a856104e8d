// The Image Options panel in a print dialog's window on the sample
// printer's session: its keys written and read back, the halftone menu rule
// played through the robot, a write before the first Open, the picture
// panes, Close and Open, the highlight colour's setup button and the
// panel's picture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "panels/HighlightColorDialog.h"
#include "panels/ImageOptionsContext.h"
#include "panels/ImageOptionsPanel.h"
#include "panels/ImageOptionsPictures.h"
#include "platform/print.h"
#include "platform/robot.h"
#include "services/TicketAccess.h"
#include "support/NumberDictionary.h"
#include "support/PanelWindow.h"

namespace {

using producttest::take;
using shelltest::Owned;
using testsupport::numberDictionary;

// The printer default as the panel's fields hold it. A write treats it differently per key: the
// resolution is stored with this very value, while the halftone screen's key is left out of the
// ticket.
constexpr SInt32 kUnset = kSettingMapUnsetValue;

const robot::Target kResolution{'VPDE', kResolutionPopupID};
const robot::Target kHalftone{'VPDE', kHalftonePopupID};
const robot::Target kMirror{'VPDE', kMirrorCheckboxID};

// Drives one panel through its life: values go into the ticket, start() lets the panel read them,
// the robot or a direct field check looks at the result, and sync() moves state between panel and
// ticket. Ticket values meant for the first read must be set before start(), because Initialize
// does the reading.
class ImageOptionsTest : public producttest::PanelWindowTest {
 protected:
  // Tests that never call start() leave context_ null, so the panel is ended only when there is
  // one. It goes before the base class's own teardown.
  void TearDown() override {
    if (context_) ImageOptionsTerminate(context_, noErr);
    PanelWindowTest::TearDown();
  }

  // Prologue and Initialize (which reads the ticket); Open when asked.
  void start(bool open = true) {
    startPanel(ImageOptionsPrologue, ImageOptionsInitialize, ImageOptionsOpen, "Image Options", open, &context_);
  }
  // The entry points take an opaque context; the cast opens its fields so that a test can check
  // state without a write to the ticket. Use it only after start() has filled context_.
  ImageOptionsContext* panel() const { return reinterpret_cast<ImageOptionsContext*>(context_); }
  // Direction 0 writes the panel's state to the ticket, 1 reads the ticket into the panel.
  OSStatus sync(Boolean direction) { return ImageOptionsSync(context_, session_, direction); }
  // Makes a new robot for each call, so nothing queued carries over. Tests that must answer a
  // dialog build their own robot and queue its steps there. The result has to be checked by the
  // caller, hence the ASSERT_TRUE around each call.
  bool play(robot::Steps steps) {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    return bot.perform(window_, steps);
  }

  // The client ID "test" marks values put in by the tests, which tells them apart from those the
  // panel writes under "V". A failed ASSERT here leaves only this helper; the calling test runs
  // on.
  void setNumber(CFStringRef key, SInt32 value) {
    ASSERT_EQ(PMTicketSetSInt32(ticket_, CFSTR("test"), key, value, false), noErr);
  }
  void setDictionary(CFStringRef key, CFDictionaryRef value) {
    ASSERT_EQ(PMTicketSetCFDictionary(ticket_, CFSTR("test"), key, value, false), noErr);
  }
  // Only the status counts: a key stored with the unset value is still present, which is how a
  // stored printer default differs from a removed key.
  bool hasKey(CFStringRef key) const {
    CFTypeRef item = nullptr;
    return PMTicketGetItem(ticket_, kPMTopLevel, kPMTopLevel, key, &item) == noErr;
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The odd starting
  // number is one no test expects, so a read that leaves it untouched also fails the caller's
  // comparison.
  SInt32 number(CFStringRef key) const {
    SInt32 value = -12345;
    EXPECT_EQ(PMTicketGetSInt32(ticket_, kPMTopLevel, kPMTopLevel, key, &value), noErr) << producttest::utf8(key);
    return value;
  }
  // Returns null for a missing key instead of failing, so the caller decides whether absence is an
  // error.
  CFDictionaryRef dictionary(CFStringRef key) const {
    CFDictionaryRef dict = nullptr;
    if (PMTicketGetCFDictionary(ticket_, kPMTopLevel, kPMTopLevel, key, &dict) != noErr) return nullptr;
    return dict;
  }
  SInt32 inDictionary(CFStringRef key, const char* name) const {
    return testsupport::numberIn(dictionary(key), name);
  }
  // Most of the panel's controls carry 'VPDE'. The invert flags and the summary rebuilt by a
  // second Open have signatures of their own and must be asked for with them.
  ControlRef control(SInt32 id, OSType signature = 'VPDE') const {
    const ControlID controlID{signature, id};
    ControlRef found = nullptr;
    return GetControlByID(window_, &controlID, &found) == noErr ? found : nullptr;
  }
  // The halftone items a person sees (hidden ones left out).
  std::vector<std::string> shownHalftones() const {
    std::vector<std::string> shown;
    MenuRef menu = robot::menuOf(control(kHalftonePopupID));
    const std::vector<std::string> texts = robot::menuItemTexts(menu);
    for (size_t i = 0; i < texts.size(); ++i) {
      MenuItemAttributes attributes = 0;
      // Menu items count from 1 and the vector from 0, so texts[0] belongs to item 1. The
      // attributes start at 0, so an item whose attributes cannot be read counts as shown.
      GetMenuItemAttributes(menu, MenuItemIndex(i + 1), &attributes);
      if (!(attributes & kMenuItemAttrHidden)) shown.push_back(texts[i]);
    }
    return shown;
  }
  // Replaces the whole dictionary, so both flags are given each time.
  void setInvert(SInt32 negative, SInt32 mirror) {
    Owned<CFMutableDictionaryRef> d(numberDictionary({{"NegativeImage", negative}, {"MirrorImage", mirror}}));
    setDictionary(kInvertImageKey, d);
  }

  PMPDEContext context_ = nullptr;
};

// ---- The halftone menu rule ---------------------------------------------------

TEST_F(ImageOptionsTest, TheResolutionDecidesTheHalftoneScreensShown) {
  start();
  // The lists are compared in menu order, not as sets: 300 dpi puts "42 lpi" between "85 lpi" and
  // "71 lpi", not at the end.
  const std::vector<std::string> always = {"Printer Default", "53 lpi", "85 lpi", "71 lpi"};
  EXPECT_EQ(shownHalftones(), always);
  ASSERT_TRUE(play(robot::Steps().choose(kResolution, "300 x 300 dpi")));
  EXPECT_EQ(shownHalftones(), (std::vector<std::string>{"Printer Default", "53 lpi", "85 lpi", "42 lpi", "71 lpi"}));
  // The order of the two choices matters: "141 lpi" is shown only once 600 dpi is selected. That
  // resolution also hides "42 lpi" again, so the list goes from five items to nine.
  ASSERT_TRUE(play(robot::Steps().choose(kResolution, "600 x 600 dpi").choose(kHalftone, "141 lpi")));
  EXPECT_EQ(shownHalftones(),
            (std::vector<std::string>{"Printer Default", "53 lpi", "85 lpi", "106 lpi", "71 lpi", "85+ lpi", "106+ lpi",
                                      "120 lpi", "141 lpi"}));
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(number(kResolutionKey), kResolution600);
  EXPECT_EQ(number(kHalftoneScreenKey), kHalftone141lpi);
  // A screen always shown survives the change of resolution.
  ASSERT_TRUE(play(robot::Steps().choose(kHalftone, "71 lpi").choose(kResolution, "Printer Default")));
  EXPECT_EQ(shownHalftones(), always);
  // Read straight from the context: the menu choice alone must have set the field, with no sync in
  // between.
  EXPECT_EQ(panel()->halftoneScreen, kHalftone71lpi);
}

TEST_F(ImageOptionsTest, AScreenTheNewResolutionHidesTurnsIntoThePrinterDefaultAndIsRemoved) {
  setNumber(kResolutionKey, kResolution600);
  setNumber(kHalftoneScreenKey, kHalftone120lpi);
  start();
  // 120 lpi is shown at 600 dpi but not at 300 dpi, so the change of resolution has to move the
  // selection by itself; no step here touches the halftone menu.
  ASSERT_TRUE(play(robot::Steps().expectSelected(kHalftone, "120 lpi").choose(kResolution, "300 x 300 dpi")
                       .expectSelected(kHalftone, "Printer Default")));
  // The field has to follow the menu at once. If it kept the 120 lpi value, the next write would
  // store a screen the menu no longer shows.
  EXPECT_EQ(panel()->halftoneScreen, kUnset);
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(number(kResolutionKey), kResolution300);
  // The ticket held 120 lpi from before, so writing nothing would not be enough: the old key has
  // to be taken out.
  EXPECT_FALSE(hasKey(kHalftoneScreenKey));
  // Read back, the panel shows the printer default too.
  ASSERT_EQ(sync(1), noErr);
  ASSERT_TRUE(play(robot::Steps().expectSelected(kHalftone, "Printer Default")));
}

// ---- The keys ----------------------------------------------------------------

TEST_F(ImageOptionsTest, AnEmptyTicketGetsTheDefaults) {
  start();
  ASSERT_EQ(sync(0), noErr);
  // An unset resolution is still written as a key, unlike the unset halftone screen checked next.
  EXPECT_EQ(number(kResolutionKey), kUnset);
  EXPECT_FALSE(hasKey(kHalftoneScreenKey));
  EXPECT_EQ(inDictionary(kInvertImageKey, "NegativeImage"), 0);
  EXPECT_EQ(inDictionary(kInvertImageKey, "MirrorImage"), 0);
  HLC_Options defaults;
  InitializeHighlightColorOptions(&defaults);
  // The expected dictionary comes from the same two functions that give the defaults and their
  // ticket form, so the test follows them if a default changes.
  Owned<CFMutableDictionaryRef> expected(CreateTicketFromHighlightColorOptions(&defaults, 0));
  // Must stop the test when the key is missing, since CFEqual cannot take a null reference.
  ASSERT_NE(dictionary(kHighlightColorJobKey), nullptr);
  EXPECT_TRUE(CFEqual(dictionary(kHighlightColorJobKey), expected.get()));
  EXPECT_FALSE(hasKey(kImageShiftJobKey));  // no option: nothing to store
  CFStringRef client = nullptr;
  for (CFStringRef key : {kResolutionKey, kInvertImageKey, kHighlightColorJobKey}) {
    CFTypeRef item = nullptr;
    ASSERT_EQ(PMTicketGetItem(ticket_, kPMTopLevel, kPMTopLevel, key, &item), noErr);
    ASSERT_EQ(PMTicketGetClientID(ticket_, key, &client), noErr) << producttest::utf8(key);
    // The ticket started without these keys, and "V" is the client ID the panel writes under.
    EXPECT_EQ(producttest::utf8(client), "V");
  }
}

TEST_F(ImageOptionsTest, EveryKeyRoundTripsThroughTheOpenPanel) {
  HLC_Options colour;
  InitializeHighlightColorOptions(&colour);
  // The colour is set away from its defaults, so a panel that ignored the ticket and wrote its
  // defaults would fail the comparison at the end.
  colour.mappingAlgorithm = 4;
  colour.mappingColor = kHighlightCustomColor;
  colour.mappingIsRGB = false;
  colour.mappingH = 360;
  colour.mappingS = 100;
  colour.mappingV = 50;
  colour.printingColor = kHighlightOrvelCustomColor;
  colour.orvelPrintingColor = 200;
  Owned<CFMutableDictionaryRef> colourDict(CreateTicketFromHighlightColorOptions(&colour, 0));
  setDictionary(kHighlightColorJobKey, colourDict);
  setNumber(kResolutionKey, kResolution600);
  setNumber(kHalftoneScreenKey, kHalftone106PlusLpi);
  setInvert(1, 1);
  // With Inches 0 the offsets are hundredths of a millimetre: X1 1230 is shown as 12.3 mm and Y1
  // -500 as -5.0 mm. X2 and Y2 are left out on purpose, and side 2 then reads 0.0 mm for both.
  Owned<CFMutableDictionaryRef> shift(numberDictionary({{"Option", 5}, {"Inches", 0}, {"X1", 1230}, {"Y1", -500}}));
  CFDictionarySetValue(shift.get(), CFSTR("FullPrecision"), kCFBooleanTrue);
  setDictionary(kImageShiftJobKey, shift);
  start();
  ASSERT_TRUE(play(robot::Steps()
                       .expectSelected(kResolution, "600 x 600 dpi")
                       .expectSelected(kHalftone, "106+ lpi")
                       .expectValue(kMirror, 1)
                       .expectText({'VPDE', kHighlightSummaryID},
                                   "Mapping Algorithm: Color to Highlight\nMapping Color: Custom Color\n"
                                   "Printing Color: Orvel Custom Color")
                       .expectText({'VPDE', kImageShiftSummaryID},
                                   "Side 1: X: 12.3 mm, Y: -5.0 mm\nSide 2: X: 0.0 mm, Y: 0.0 mm")
                       .snapshot(producttest::picturePath("ImageOptionsPanelFromTicket.png"))));
  // Without this the checks below would find the test's own values and pass even if the write did
  // nothing. Once the keys are gone, whatever is found must come from the panel's state.
  for (CFStringRef key : {kResolutionKey, kHalftoneScreenKey, kInvertImageKey, kHighlightColorJobKey,
                          kImageShiftJobKey})
    PMTicketReleaseItem(ticket_, key);
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(number(kResolutionKey), kResolution600);
  EXPECT_EQ(number(kHalftoneScreenKey), kHalftone106PlusLpi);
  EXPECT_EQ(inDictionary(kInvertImageKey, "NegativeImage"), 1);
  EXPECT_EQ(inDictionary(kInvertImageKey, "MirrorImage"), 1);
  EXPECT_TRUE(CFEqual(dictionary(kHighlightColorJobKey), colourDict.get()));
  EXPECT_EQ(inDictionary(kImageShiftJobKey, "Option"), 5);
  EXPECT_EQ(inDictionary(kImageShiftJobKey, "X1"), 1230);
  EXPECT_EQ(inDictionary(kImageShiftJobKey, "Y1"), -500);
}

TEST_F(ImageOptionsTest, AWriteBeforeTheFirstOpenKeepsWhatTheTicketHeld) {
  setNumber(kResolutionKey, kResolution600);
  setNumber(kHalftoneScreenKey, kHalftone120lpi);
  setInvert(1, 1);
  // With no Open the panel has no controls to take values from, so the write must use what
  // Initialize read. Taking the state of missing controls would replace the user's settings with
  // defaults.
  start(false);
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(number(kResolutionKey), kResolution600);
  EXPECT_EQ(number(kHalftoneScreenKey), kHalftone120lpi);
  EXPECT_EQ(inDictionary(kInvertImageKey, "NegativeImage"), 1);
  EXPECT_EQ(inDictionary(kInvertImageKey, "MirrorImage"), 1);
  // Opened afterwards, the panel shows the same.
  ASSERT_EQ(ImageOptionsOpen(context_), noErr);
  ASSERT_TRUE(play(robot::Steps().expectSelected(kHalftone, "120 lpi").expectValue(kMirror, 1)));
}

TEST_F(ImageOptionsTest, UncheckingTheMirrorWritesItAndKeepsTheNegativeFlag) {
  setInvert(1, 1);
  start();
  EXPECT_EQ(control(kInvertImageNegativeID, kInvertImageSignature), nullptr);  // not on this panel
  ASSERT_TRUE(play(robot::Steps().expectValue(kMirror, 1).click(kMirror).expectValue(kMirror, 0)));
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(inDictionary(kInvertImageKey, "MirrorImage"), 0);
  // No control on this panel shows the negative flag, so its value has to travel from the ticket
  // through the panel's state and back while the mirror box changes.
  EXPECT_EQ(inDictionary(kInvertImageKey, "NegativeImage"), 1);
  // Flags that are not whole numbers, or missing, read as clear.
  Owned<CFMutableDictionaryRef> odd(numberDictionary({{"NegativeImage", 7}}));
  CFDictionarySetValue(odd.get(), CFSTR("MirrorImage"), CFSTR("1"));
  setDictionary(kInvertImageKey, odd);
  ASSERT_EQ(sync(1), noErr);
  EXPECT_TRUE(panel()->invertOptions.negativeImage);
  EXPECT_FALSE(panel()->invertOptions.mirrorImage);
}

// Calls the invert group's functions directly and never start(), so context_ stays null and
// TearDown has no panel to end. The base fixture still supplies the bundle, window, pane and
// ticket.
TEST_F(ImageOptionsTest, ANibWithTheFlagControlsShowsAndDecidesBothFlags) {
  // A nib window carrying 'Vshl' 911 (negative) and 912 (mirror), not 910.
  WindowRef nibWindow = nullptr;
  Rect content{100, 100, 200, 300};
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &content, &nibWindow), noErr);
  ControlRef boxes[2] = {};
  for (int i = 0; i < 2; ++i) {
    // A Rect lists top, left, bottom, right: the first box spans 10 to 30 from the top, the second
    // 40 to 60, so they do not overlap.
    Rect r{SInt16(10 + 30 * i), 10, SInt16(30 + 30 * i), 150};
    ASSERT_EQ(CreateCheckBoxControl(nibWindow, &r, CFSTR("flag"), 0, true, &boxes[i]), noErr);
    // The index gives the IDs in order: 911 for the negative box at 0, 912 for the mirror box at
    // 1. The checks after Open rely on that order.
    const ControlID id{kInvertImageSignature, kInvertImageNegativeID + i};
    SetControlID(boxes[i], &id);
  }
  InvertImageContext context{};
  II_Options options{};
  InvertImageInitialize(&context, &options);
  EXPECT_TRUE(options.valid);
  ASSERT_EQ(InvertImageOpen(bundle_, nibWindow, pane_, &context, &options), noErr);
  // No control with ID 910 was made, so the frame stays null, and Open must still succeed and find
  // the two boxes.
  EXPECT_EQ(context.frame, nullptr);
  EXPECT_EQ(context.negative, boxes[0]);
  EXPECT_EQ(context.mirror, boxes[1]);
  // Open moves the boxes out of the window they were made in. From here on they belong to the
  // panel's window, so disposing of nibWindow at the end does not take them along.
  EXPECT_EQ(GetControlOwner(boxes[0]), window_);  // embedded in the pane

  setInvert(1, 0);
  ASSERT_EQ(InvertImageSync(&context, &options, 1, ticket_), noErr);
  EXPECT_EQ(GetControl32BitValue(boxes[0]), 1);
  EXPECT_EQ(GetControl32BitValue(boxes[1]), 0);
  // The boxes are swapped from 1 and 0 to 0 and 1 behind the group's back. The options still hold
  // the values read earlier, so the write passes only if it takes the flags from the controls.
  SetControl32BitValue(boxes[0], 0);
  SetControl32BitValue(boxes[1], 1);
  ASSERT_EQ(InvertImageSync(&context, &options, 0, ticket_), noErr);
  EXPECT_EQ(inDictionary(kInvertImageKey, "NegativeImage"), 0);
  EXPECT_EQ(inDictionary(kInvertImageKey, "MirrorImage"), 1);
  // Ends the group before nibWindow goes, and must clear the control pointers so that none is left
  // in the context for later use.
  InvertImageTerminate(&context, &options);
  EXPECT_EQ(context.negative, nullptr);
  DisposeWindow(nibWindow);
}

TEST_F(ImageOptionsTest, AValueNoItemCarriesIsKeptUntilAnotherIsChosen) {
  setNumber(kResolutionKey, 7);       // a resolution this panel does not offer
  setNumber(kHalftoneScreenKey, 40);  // nor this screen
  start();
  // Neither number has a menu item, so a panel that took its values from the selected items would
  // lose them here. They have to stay in the state until the user picks something else.
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(number(kResolutionKey), 7);
  EXPECT_EQ(number(kHalftoneScreenKey), 40);
  ASSERT_TRUE(play(robot::Steps().choose(kHalftone, "85 lpi")));
  ASSERT_EQ(sync(0), noErr);
  // Choosing a screen replaces the screen only; the unknown resolution stays 7.
  EXPECT_EQ(number(kResolutionKey), 7);
  EXPECT_EQ(number(kHalftoneScreenKey), kHalftone85lpi);
}

// ---- Pictures ----------------------------------------------------------------

TEST_F(ImageOptionsTest, EachPaneShowsThePictureOfItsState) {
  // The setters are lambdas without captures, which lets them convert to plain function pointers.
  // A null picture means the pane has no picture name.
  struct Case {
    SInt32 pane;
    void (*set)(ImageOptionsContext*);
    const char* picture;
  };
  // Several states share a picture: resolutions 1 and 2 both show the 600 one, while 5 falls back
  // to the printer default's like the unset value. For the screen, 51 still has the halftone
  // picture and 52 already does not. In the invert pane the negative flag wins: "On" is shown with
  // or without the mirror flag, and "Mirror" only when the mirror flag stands alone.
  const Case cases[] = {
      {kHighlightIconID, [](ImageOptionsContext*) {}, "ImageOptions_Color.gif"},
      {kResolutionIconID, [](ImageOptionsContext* c) { c->resolution = 1; }, "ImageOptions_Resolution_600.gif"},
      {kResolutionIconID, [](ImageOptionsContext* c) { c->resolution = 2; }, "ImageOptions_Resolution_600.gif"},
      {kResolutionIconID, [](ImageOptionsContext* c) { c->resolution = 4; }, "ImageOptions_Resolution_1200.gif"},
      {kResolutionIconID, [](ImageOptionsContext* c) { c->resolution = 7; }, "ImageOptions_Resolution_1800.gif"},
      {kResolutionIconID, [](ImageOptionsContext* c) { c->resolution = kUnset; },
       "ImageOptions_AntiAliasing_PrnDef.gif"},
      {kResolutionIconID, [](ImageOptionsContext* c) { c->resolution = 5; }, "ImageOptions_AntiAliasing_PrnDef.gif"},
      {kHalftoneIconID, [](ImageOptionsContext* c) { c->halftoneScreen = 29; }, "ImageOptions_Halftone.gif"},
      {kHalftoneIconID, [](ImageOptionsContext* c) { c->halftoneScreen = 51; }, "ImageOptions_Halftone.gif"},
      {kHalftoneIconID, [](ImageOptionsContext* c) { c->halftoneScreen = 52; }, "ImageOptions_Halftone_PrnDef.gif"},
      {kHalftoneIconID, [](ImageOptionsContext* c) { c->halftoneScreen = kUnset; },
       "ImageOptions_Halftone_PrnDef.gif"},
      {kInvertIconID, [](ImageOptionsContext*) {}, "ImageOptions_InvertImage_Off.gif"},
      {kInvertIconID, [](ImageOptionsContext* c) { c->invertOptions.mirrorImage = true; },
       "ImageOptions_InvertImage_Mirror.gif"},
      {kInvertIconID, [](ImageOptionsContext* c) { c->invertOptions = {true, true, true}; },
       "ImageOptions_InvertImage_On.gif"},
      {kInvertIconID, [](ImageOptionsContext* c) { c->invertOptions.negativeImage = true; },
       "ImageOptions_InvertImage_On.gif"},
      {kImageShiftIconID, [](ImageOptionsContext*) {}, nullptr},  // the image-shift group draws its own
  };
  for (const Case& c : cases) {
    // A fresh zeroed context for each case, so each setter changes only the fields its case is
    // about. No panel is opened, which means the name must depend on the context and pane ID
    // alone.
    ImageOptionsContext context{};
    c.set(&context);
    CFStringRef name = ImageOptionsPictureName(&context, c.pane);
    if (!c.picture) {
      EXPECT_EQ(name, nullptr);
      continue;
    }
    EXPECT_EQ(producttest::utf8(name), c.picture) << c.pane;
    // A right name is not enough: there must also be an image importer for it, or the picture
    // could not be drawn.
    EXPECT_NE(ImageImportManager::componentForFilename(name), nullptr) << c.picture;
  }
}

// ---- Open, Close, the setup button -------------------------------------------

TEST_F(ImageOptionsTest, CloseThenOpenKeepsTheHighlightSummary) {
  Owned<CFMutableDictionaryRef> colour(numberDictionary({{"HighlightMismatchAction", 2}}));
  setDictionary(kHighlightColorJobKey, colour);
  start();
  const std::string before = robot::textOf(control(kHighlightSummaryID)).value_or("");
  EXPECT_EQ(before, "Color Mismatch: Cancel Job");
  ASSERT_EQ(ImageOptionsClose(context_), noErr);
  // Close must drop the pointer to the view; the read that follows runs with no summary control to
  // update.
  EXPECT_EQ(panel()->highlightSummary, nullptr);
  ASSERT_EQ(sync(1), noErr);  // a read while closed
  ASSERT_EQ(ImageOptionsOpen(context_), noErr);
  // The view made by the second Open has its own signature, so looking it up under 'VPDE' as
  // before Close would not find it.
  ControlRef rebuilt = control(kHighlightSummaryID, kHighlightSummaryRebuiltSignature);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(robot::textOf(rebuilt).value_or(""), before);
  Rect bounds{};
  GetControlBounds(rebuilt, &bounds);
  // The rebuilt view has to sit where the context remembers the summary's bounds. A Rect is four
  // 16-bit integers with no padding, so comparing the bytes compares the fields.
  EXPECT_EQ(std::memcmp(&bounds, &panel()->highlightSummaryBounds, sizeof bounds), 0);
  // An Open without a Close keeps the view it has.
  ASSERT_EQ(ImageOptionsOpen(context_), noErr);
  // Compares the pointers, not the texts: a second view with the same text would pass a text
  // check.
  EXPECT_EQ(panel()->highlightSummary, rebuilt);
}

TEST_F(ImageOptionsTest, TheSetupButtonRunsTheDialogAndTheSummaryFollows) {
  start();
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // Queued under the dialog's name before the click that opens it, because the click and the
  // summary check belong to one run and leave no place between them to answer the dialog.
  bot.queue("HighlightColorSetupDialog", robot::Steps()
                                            .choose({'VPDE', kHLCAlgorithmPopupID}, "Automatic")
                                            .choose({'VPDE', kHLCPrintingPopupID}, "Violet")
                                            .click({'VPDE', kHLCOKButtonID}));
  ASSERT_TRUE(bot.perform(window_, robot::Steps()
                                       .click({'VPDE', kHighlightSetupButtonID})
                                       .expectText({'VPDE', kHighlightSummaryID},
                                                   "Mapping Algorithm: Automatic\nPrinting Color: Violet")
                                       .choose(kResolution, "600 x 600 dpi")
                                       .choose(kHalftone, "106 lpi")
                                       .click(kMirror)
                                       .snapshot(producttest::picturePath("ImageOptionsPanel.png"))));
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(inDictionary(kHighlightColorJobKey, "HighlightMappingAlgorithm"), 1);
  // Violet is stored as 11, and Automatic above as 1. Key strings have to match the stored ones
  // letter for letter, "HiglightPrintingColor" included.
  EXPECT_EQ(inDictionary(kHighlightColorJobKey, "HiglightPrintingColor"), 11);

  // Cancel changes nothing.
  bot.queue("HighlightColorSetupDialog", robot::Steps()
                                            .choose({'VPDE', kHLCAlgorithmPopupID}, "Pictorial")
                                            .click({'VPDE', kHLCCancelButtonID}));
  ASSERT_TRUE(bot.perform(window_, robot::Steps().click({'VPDE', kHighlightSetupButtonID})));
  ASSERT_EQ(sync(0), noErr);
  // Pictorial was chosen in the dialog before Cancel, so a dialog that edited the panel's options
  // directly would have changed this from 1.
  EXPECT_EQ(inDictionary(kHighlightColorJobKey, "HighlightMappingAlgorithm"), 1);
}

TEST_F(ImageOptionsTest, ChoosingThePrinterDefaultImageShiftRemovesTheEarlierOne) {
  Owned<CFMutableDictionaryRef> shift(numberDictionary({{"Option", 1}, {"X1", 50}}));
  setDictionary(kImageShiftJobKey, shift);
  start();
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.queue("ImageShift", robot::Steps().choose({'VPDE', 964}, "Printer Default").click({'VPDE', 1}));
  ASSERT_TRUE(bot.perform(window_, robot::Steps().click({'VPDE', kImageShiftSetupButtonID})));
  // The ticket still holds the shift with Option 1 at this point. The write has to remove that
  // key, since leaving it alone would bring the old shift back at the next read.
  ASSERT_EQ(sync(0), noErr);
  EXPECT_FALSE(hasKey(kImageShiftJobKey));
  ASSERT_EQ(sync(1), noErr);  // as a panel switch reads it again
  EXPECT_EQ(robot::textOf(control(kImageShiftSummaryID)).value_or(""), "Printer Default");
}

TEST_F(ImageOptionsTest, TheEntryPointsRefuseAMissingContextOrSession) {
  EXPECT_EQ(ImageOptionsInitialize(nullptr, nullptr, nullptr, pane_, session_), -9530);
  // Sync reports a missing context or session with a code of its own, while the other entry points
  // here return -9530.
  EXPECT_EQ(ImageOptionsSync(nullptr, session_, 0), -30879);
  EXPECT_EQ(ImageOptionsOpen(nullptr), -9530);
  EXPECT_EQ(ImageOptionsClose(nullptr), -9530);
  EXPECT_EQ(ImageOptionsTerminate(nullptr, noErr), -9530);
  // The pointers start at a value that is neither null nor a real array and is never followed.
  // Finding null afterwards proves that the call clears both results even when it fails, so a
  // caller never sees leftovers.
  CFArrayRef titles = reinterpret_cast<CFArrayRef>(1), values = reinterpret_cast<CFArrayRef>(1);
  EXPECT_EQ(ImageOptionsGetSummaryText(nullptr, &titles, &values), -9530);
  EXPECT_EQ(titles, nullptr);
  EXPECT_EQ(values, nullptr);
  // From here the context is a real one, so the missing session alone must cause the refusals.
  start(false);
  EXPECT_EQ(ImageOptionsSync(context_, nullptr, 0), -30879);
  EXPECT_EQ(ImageOptionsInitialize(context_, nullptr, nullptr, pane_, nullptr), -9530);
  PDEPanelInterface* table = nullptr;
  ASSERT_EQ(GetImageOptionsPanelInterface(&table), noErr);
  ASSERT_NE(table, nullptr);
  // The table must lead to the same functions the tests call directly; otherwise they would be
  // checking code that a user of the table does not reach.
  EXPECT_EQ(table->vtable->Open, ImageOptionsOpen);
  EXPECT_EQ(table->vtable->plugInHeader.Retain, nullptr);
}

}  // namespace
