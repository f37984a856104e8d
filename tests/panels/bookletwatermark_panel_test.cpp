// The Booklet/Watermark panel's controls played through the robot on the
// sample printer's session: the watermark menu as Initialize makes it
// without a library, its marks, New, Edit and Delete through the editor
// and the confirmation (the library file, the list and the menu), the
// background-form commands, the booklet popup and picture, the preview's
// pixels, the help pages and the panel's picture.
#include <cairo.h>

#include "bookletwatermark_fixture.h"
#include "panels/BackgroundFormDialogs.h"
#include "panels/BookletWatermarkPictures.h"
#include "panels/watermark/WatermarkEditor.h"
#include "paperoutput/BookletCreationDialog.h"
#include "platform/system.h"
#include "services/Help.h"

namespace {

using bwtest::BookletWatermarkTest;
using bwtest::kBookletPopup;
using bwtest::kBordersPopup;
using bwtest::kFormsPopup;
using bwtest::kWatermarkPopup;
using shelltest::Owned;

const robot::Target kEditorText{'VPDE', kWETextFieldID};
const robot::Target kEditorOK{'VPDE', 1};

// Menu items count from 1 and "No Watermark" takes the first place, so the library's watermark n
// is item n + 1: "copy", the third, is item 4.
const std::vector<std::string> kDefaultMenu = {"No Watermark", "DRAFT", "CONFIDENTIAL", "copy", "-",
                                               "Options",      "New...", "Edit...",     "Delete"};

// Adds views of the two popups the tests compare as text: the Options submenu with its enabling
// and marks, and the background form the record holds. The tests play a choice through the robot,
// then compare what the menu shows with the panel's fields, the library file and, after a write,
// the ticket. All of them look items up by command or by text, so a longer watermark list doesn't
// disturb them.
class BookletWatermarkPanel : public BookletWatermarkTest {
 public:
  // Each Options item as "text:enabled:marked".
  std::vector<std::string> options() const {
    std::vector<std::string> rows;
    MenuRef menu = optionsMenu();
    // Without a submenu the loop doesn't run and the result is empty, which matches no expected
    // list. The separator is an item too and appears as "-" with its own enabling.
    for (UInt16 i = 1; menu && i <= CountMenuItems(menu); ++i) {
      CFStringRef text = nullptr;
      CopyMenuItemTextAsCFString(menu, i, &text);
      CharParameter mark = 0;
      // A mark of zero means the item has none.
      GetItemMark(menu, i, &mark);
      rows.push_back(producttest::take(text) + ":" + (IsMenuItemEnabled(menu, i) ? "on" : "off") +
                     (mark ? ":marked" : ""));
    }
    return rows;
  }
  bool itemEnabled(UInt32 command) const {
    MenuRef menu = watermarkMenu();
    // An item that can't be found counts as disabled.
    MenuItemIndex item = 0;
    return menu && GetIndMenuItemWithCommandID(menu, command, 1, nullptr, &item) == noErr &&
           IsMenuItemEnabled(menu, item);
  }
  // Runs steps on the pane with the editor's steps queued, and the alert's
  // answer when given.
  void playWithEditor(robot::Steps pane, robot::Steps editor) {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    // Queued before the pane's steps run, since the editor opens in the middle of the step that
    // chooses New... or Edit... and needs its input ready by then.
    bot.queue("Editor", std::move(editor));
    ASSERT_TRUE(play(std::move(pane), &bot));
  }
  std::string mergeWith() const {
    CFStringRef name = nullptr;
    panel()->backgroundForms->mergeWithString(&name);
    return name ? producttest::utf8(name) : "<none>";
  }
  SInt32 useExisting() const {
    SInt32 use = 0;
    // In these tests the value is 1 with no form chosen and 2 when the job merges with one.
    panel()->backgroundForms->useExistingForm(&use);
    return use;
  }
  void writeFormsHistory() {
    // Must run before start(), which builds the forms popup with these names between "None" and
    // the line.
    shelltest::writeFile(preferences() / "com.orvel.print.inputhistory.plist",
                         shelltest::plist("<dict><key>existingForms</key><array><string>Letterhead</string>"
                                          "<string>Invoice</string></array></dict>"));
  }
};

TEST_F(BookletWatermarkPanel, WithoutALibraryInitializeWritesTheThreeDefaultsAndTheMenuListsThem) {
  // If a library were already there, the defaults found below would prove nothing about
  // Initialize.
  ASSERT_FALSE(std::filesystem::exists(library()));
  start();
  EXPECT_EQ(storedList(), (std::vector<std::string>{"DRAFT", "CONFIDENTIAL", "copy"}));
  // The file and the list in memory are separate copies of the same names, and the menu is a
  // third, so each is checked.
  EXPECT_EQ(memoryList(), storedList());
  ASSERT_TRUE(play(robot::Steps()
                       .expectItems(kWatermarkPopup, kDefaultMenu)
                       .expectSelected(kWatermarkPopup, "No Watermark")
                       .expectItems(kBookletPopup, {"Enabled", "Disabled"})
                       .expectSelected(kBookletPopup, "Disabled")
                       .expectItems(kBordersPopup, {"No Page Borders", "Draw Page Borders"})
                       .expectEnabled(kBordersPopup, false)
                       .expectItems(kFormsPopup, {"None", "-", "Setup..."})));
  // With no watermark chosen the options are all disabled, yet the marks already show the values
  // the panel starts with: blend and all pages.
  EXPECT_EQ(options(), (std::vector<std::string>{"Print in Background:off", "Blend with Page:off:marked",
                                                 "Print in Foreground:off", "-:off", "Print on All Pages:off:marked",
                                                 "Print on First Page Only:off"}));
  EXPECT_FALSE(itemEnabled(kWatermarkCommandEdit));
  EXPECT_FALSE(itemEnabled(kWatermarkCommandDelete));
}

// The rows run in order on one panel and build on each other: the layer chosen in the second row
// is still marked in the third, and the first-page mark of the third stays through the last.
// Reordering the rows changes what each must expect.
TEST_F(BookletWatermarkPanel, TheMarksFollowTheItemTheLayerAndThePages) {
  start();
  struct Row {
    // The path through the menu: one entry for an item of the popup itself, two for an item inside
    // the Options submenu.
    std::vector<robot::Item> choice;
    std::vector<std::string> options;
    bool editable;
  };
  const Row rows[] = {
      {{"DRAFT"},
       {"Print in Background:on", "Blend with Page:on:marked", "Print in Foreground:on", "-:on",
        "Print on All Pages:on:marked", "Print on First Page Only:on"},
       true},
      {{"Options", "Print in Foreground"},
       {"Print in Background:on", "Blend with Page:on", "Print in Foreground:on:marked", "-:on",
        "Print on All Pages:on:marked", "Print on First Page Only:on"},
       true},
      {{"Options", "Print on First Page Only"},
       {"Print in Background:on", "Blend with Page:on", "Print in Foreground:on:marked", "-:on",
        "Print on All Pages:on", "Print on First Page Only:on:marked"},
       true},
      {{"Options", "Print in Background"},
       {"Print in Background:on:marked", "Blend with Page:on", "Print in Foreground:on", "-:on",
        "Print on All Pages:on", "Print on First Page Only:on:marked"},
       true},
      {{"No Watermark"},
       {"Print in Background:off:marked", "Blend with Page:off", "Print in Foreground:off", "-:off",
        "Print on All Pages:off", "Print on First Page Only:off:marked"},
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.choice.back().text());
    ASSERT_TRUE(play(robot::Steps().choose(kWatermarkPopup, r.choice)));
    EXPECT_EQ(options(), r.options);
    // Choosing an option must not become the popup's selection. After {"Options", "Print in
    // Background"} the popup still shows "DRAFT", the watermark of the first row.
    ASSERT_TRUE(play(robot::Steps().expectSelected(kWatermarkPopup, r.choice.size() == 1 ? r.choice[0].text()
                                                                                           : std::string("DRAFT"))));
    // Edit and Delete need a watermark to work on, so they follow the selection, and choosing an
    // option leaves them enabled.
    EXPECT_EQ(itemEnabled(kWatermarkCommandEdit), r.editable);
    EXPECT_EQ(itemEnabled(kWatermarkCommandDelete), r.editable);
  }
  // Going back to "No Watermark" disables the options but doesn't reset them: background and first
  // page only were chosen two and three rows earlier.
  EXPECT_EQ(panel()->watermarkLayer, kBWLayerBackground);
  EXPECT_EQ(panel()->watermarkPages, kBWFirstPageOnly);
}

// One story on one library, in which each step needs the state the step before left: PROOF is
// made, survives a cancelled New, becomes FINAL by Edit, survives a refused Delete and is then
// deleted. After each change the file is compared with the list in memory and with the menu.
TEST_F(BookletWatermarkPanel, NewEditAndDeleteChangeTheFileTheListAndTheMenu) {
  start();
  // New: the editor's text becomes a watermark listed before the line.
  playWithEditor(robot::Steps().choose(kWatermarkPopup, "New..."), robot::Steps().type(kEditorText, "PROOF").click(kEditorOK));
  EXPECT_EQ(storedList(), (std::vector<std::string>{"DRAFT", "CONFIDENTIAL", "copy", "PROOF"}));
  EXPECT_EQ(memoryList(), storedList());
  EXPECT_TRUE(stored("PROOF"));
  ASSERT_TRUE(play(robot::Steps()
                       .expectItems(kWatermarkPopup, {"No Watermark", "DRAFT", "CONFIDENTIAL", "copy", "PROOF", "-",
                                                      "Options", "New...", "Edit...", "Delete"})
                       .expectSelected(kWatermarkPopup, "PROOF")));
  // PROOF is the fourth watermark, and with "No Watermark" ahead of it that makes item 5.
  EXPECT_EQ(panel()->watermarkItem, 5);
  // The write names it and embeds its font.
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(string(kWatermarkNameKey), "PROOF");
  const std::string subset = string(kWatermarkSubsetFontNameKey);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix: a "VK-" further inside the name gives another result than 0.
  EXPECT_EQ(subset.rfind("VK-", 0), 0u) << subset;

  // New, cancelled: nothing changes.
  playWithEditor(robot::Steps().choose(kWatermarkPopup, "New..."),
                 robot::Steps().type(kEditorText, "NOT KEPT").click(robot::Target{'VPDE', 2}));
  // The text typed before Cancel reached neither the file nor, as the next line shows, the
  // selection.
  EXPECT_EQ(storedList(), (std::vector<std::string>{"DRAFT", "CONFIDENTIAL", "copy", "PROOF"}));
  ASSERT_TRUE(play(robot::Steps().expectSelected(kWatermarkPopup, "PROOF")));

  // Edit: the record is stored under its new text, in the same place.
  playWithEditor(robot::Steps().choose(kWatermarkPopup, "Edit..."),
                 robot::Steps().expectText(kEditorText, "PROOF").type(kEditorText, "FINAL").click(kEditorOK));
  // FINAL stands in the fourth place where PROOF was: the old entry is replaced and not appended
  // to.
  EXPECT_EQ(storedList(), (std::vector<std::string>{"DRAFT", "CONFIDENTIAL", "copy", "FINAL"}));
  EXPECT_EQ(memoryList(), storedList());
  // The list alone would not show a record left behind under the old name, so the record is asked
  // for as well.
  EXPECT_FALSE(stored("PROOF"));
  EXPECT_TRUE(stored("FINAL"));
  ASSERT_TRUE(play(robot::Steps().expectSelected(kWatermarkPopup, "FINAL")));
  // The selected watermark was renamed, so the ticket has to follow with the new name.
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(string(kWatermarkNameKey), "FINAL");

  // Delete, answered No: the watermark stays.
  {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    // The alternate button is the No of the confirmation titled "Delete Watermark". The answer has
    // to be waiting before Delete is chosen, as with the editor's steps.
    bot.answer(robot::Button::Alternate, "Delete Watermark");
    ASSERT_TRUE(play(robot::Steps().choose(kWatermarkPopup, "Delete"), &bot));
  }
  EXPECT_EQ(storedList(), (std::vector<std::string>{"DRAFT", "CONFIDENTIAL", "copy", "FINAL"}));
  EXPECT_TRUE(stored("FINAL"));
  // Delete, answered Yes: gone from the file, the list and the menu.
  {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot.answer(robot::Button::Default, "Delete Watermark");
    ASSERT_TRUE(play(robot::Steps().choose(kWatermarkPopup, "Delete"), &bot));
    // Exactly one alert came up, so the index below is valid and no second message went unnoticed.
    ASSERT_EQ(bot.notifications().size(), 1u);
    // The alert must name the watermark about to go, in quotation marks.
    EXPECT_NE(bot.notifications()[0].message.find("\"FINAL\""), std::string::npos) << bot.notifications()[0].message;
  }
  EXPECT_EQ(storedList(), (std::vector<std::string>{"DRAFT", "CONFIDENTIAL", "copy"}));
  EXPECT_EQ(memoryList(), storedList());
  EXPECT_FALSE(stored("FINAL"));
  ASSERT_TRUE(play(robot::Steps().expectItems(kWatermarkPopup, kDefaultMenu).expectSelected(kWatermarkPopup, "No Watermark")));
  // The deleted item was the selected one, so the selection falls back to none and doesn't slide
  // to a neighbour.
  EXPECT_EQ(panel()->watermarkItem, kBWNoWatermarkItem);
  ASSERT_EQ(sync(0), noErr);
  // With no watermark the write takes the name out of the ticket altogether and leaves no empty
  // string behind.
  EXPECT_FALSE(hasKey(kWatermarkNameKey));
}

// A stand-in for the setup dialog: what a person's OK there leaves in the
// record.
OSStatus chooseInvoiceInSetup(CFBundleRef, SInt32 mode, BackgroundFormsOptions* forms, SInt16* result) {
  EXPECT_EQ(mode, kBackgroundFormSetupFromPanel);
  // Written in lower case on purpose: the history holds "Invoice", and the popup has to find it
  // regardless of case. The result 1 set next stands for OK.
  forms->setMergeWithString(CFSTR("invoice"));
  *result = 1;
  return noErr;
}

// Follows one record through the popup's commands. The setup entry of the dialog table is first
// emptied and then replaced by the function above; the fixture's TearDown puts the real one back.
TEST_F(BookletWatermarkPanel, TheBackgroundFormCommands) {
  writeFormsHistory();
  start();
  ASSERT_TRUE(play(robot::Steps().expectItems(kFormsPopup, {"None", "Letterhead", "Invoice", "-", "Setup..."})));
  // A form of the history.
  ASSERT_TRUE(play(robot::Steps().choose(kFormsPopup, "Letterhead").expectSelected(kFormsPopup, "Letterhead")));
  // The choice reaches the record immediately, without a write to the ticket in between.
  EXPECT_EQ(mergeWith(), "Letterhead");
  EXPECT_EQ(useExisting(), 2);
  // Setup... without its dialog: nothing changes.
  gBookletWatermarkDialogs.backgroundFormSetup = nullptr;
  // With no function in the table the command has nothing to open; the form chosen before must
  // stay.
  ASSERT_TRUE(play(robot::Steps().choose(kFormsPopup, "Setup...")));
  EXPECT_EQ(mergeWith(), "Letterhead");
  EXPECT_EQ(useExisting(), 2);
  // Setup..., OK: the popup shows the record's form, found ignoring case.
  gBookletWatermarkDialogs.backgroundFormSetup = chooseInvoiceInSetup;
  ASSERT_TRUE(play(robot::Steps().choose(kFormsPopup, "Setup...").expectSelected(kFormsPopup, "Invoice")));
  // The popup shows the history's "Invoice" while the record keeps the spelling it was given.
  EXPECT_EQ(mergeWith(), "invoice");
  // The history items still choose a form.
  ASSERT_TRUE(play(robot::Steps().choose(kFormsPopup, "Letterhead")));
  EXPECT_EQ(mergeWith(), "Letterhead");
  // None.
  ASSERT_TRUE(play(robot::Steps().choose(kFormsPopup, "None")));
  EXPECT_EQ(mergeWith(), "<none>");
  // None clears the name and also sets the value back from 2 to 1.
  EXPECT_EQ(useExisting(), 1);
}

// The same command with the dialog itself open, and a name that is not in the history: the popup
// has to gain an item before it can show it.
TEST_F(BookletWatermarkPanel, SetupThroughTheDialogNamesANewFormThePopupThenShows) {
  writeFormsHistory();
  start();
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.queue("Advanced", robot::Steps().type(robot::Target{'VPDE', kBFFormNameComboID}, "Price List").click(
                            robot::Target{'VPDE', kBFOKButtonID}));
  ASSERT_TRUE(play(robot::Steps().choose(kFormsPopup, "Setup...").expectSelected(kFormsPopup, "Price List"), &bot));
  EXPECT_EQ(mergeWith(), "Price List");
  EXPECT_EQ(useExisting(), 2);
  ASSERT_EQ(sync(0), noErr);
  // The name is also followed into the ticket's dictionary, the form in which it leaves the panel.
  EXPECT_EQ(stringIn(kBackgroundFormsOptionsKey, CFSTR("MergeWithString")), "Price List");
  // Cancel leaves the record and the popup.
  robot::Robot cancel(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  cancel.queue("Advanced", robot::Steps().type(robot::Target{'VPDE', kBFFormNameComboID}, "Not Kept").click(
                               robot::Target{'VPDE', kBFCancelButtonID}));
  // A different name was typed before Cancel, so seeing "Price List" again shows that the dialog's
  // text was dropped.
  ASSERT_TRUE(play(robot::Steps().choose(kFormsPopup, "Setup...").expectSelected(kFormsPopup, "Price List"), &cancel));
  EXPECT_EQ(mergeWith(), "Price List");
}

// The dialog works on the same values as the panel's own controls, so its OK has to move the
// booklet popup, enable the borders and change the gutter together.
TEST_F(BookletWatermarkPanel, BookletOptionsTakesTheDialogsValues) {
  start();
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // The gutter typed here differs from the 24 the panel writes when nobody changes it, so a 48 can
  // come only from the dialog.
  bot.queue("BookletOptions", robot::Steps()
                                  .click(robot::Target{'VPDE', kBookletLayoutOnID})
                                  .type(robot::Target{'VPDE', kBookletGutterFieldID}, "48")
                                  .click(robot::Target{'VPDE', 1}));
  ASSERT_TRUE(play(robot::Steps()
                       .click(robot::Target{'VPDE', kBWBookletOptionsButtonID})
                       .expectSelected(kBookletPopup, "Enabled")
                       .expectEnabled(kBordersPopup),
                   &bot));
  EXPECT_EQ(panel()->bookletLayout, kBWBookletOn);
  EXPECT_EQ(panel()->gutter, 48);
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(number(kGutterKey), 48);
  EXPECT_EQ(flag(kBookletLayoutKey), 1);
}

TEST_F(BookletWatermarkPanel, BeforeTenFourTheMenusCarryTheCommands) {
  // Set before start(), because the panel builds its menus while it starts.
  PlatformSetSystemVersion(10, 3, 9);
  start();
  // The outcome is kept and asserted later: an assertion here would leave the test at once, with
  // the old system version still in force for the tests after it.
  const bool played = play(robot::Steps()
                               .choose(kWatermarkPopup, "copy")
                               .choose(kWatermarkPopup, {"Options", "Print in Foreground"})
                               .expectSelected(kWatermarkPopup, "copy"));
  PlatformSetSystemVersion(10, 6, 8);
  ASSERT_TRUE(played);
  // "copy" is the third default, so item 4; picking from the submenu afterwards didn't move it.
  EXPECT_EQ(panel()->watermarkItem, 4);
  EXPECT_EQ(panel()->watermarkLayer, kBWLayerForeground);
}

TEST_F(BookletWatermarkPanel, TheBookletPopupWritesAtOnceAndTheBordersFollowIt) {
  start();
  ASSERT_TRUE(play(robot::Steps().choose(kBookletPopup, "Enabled").expectEnabled(kBordersPopup)));
  // There is no sync() before this check: the popup itself has written the key.
  EXPECT_EQ(flag(kBookletLayoutKey), 1);
  ASSERT_TRUE(play(robot::Steps().choose(kBordersPopup, "Draw Page Borders")));
  EXPECT_EQ(panel()->drawOutlines, kBWDrawPageBorders);
  // Page borders mean nothing without a booklet, so their popup is disabled again as soon as the
  // layout is.
  ASSERT_TRUE(play(robot::Steps().choose(kBookletPopup, "Disabled").expectEnabled(kBordersPopup, false)));
  EXPECT_EQ(flag(kBookletLayoutKey), 0);
}

// The picture table itself is the booklet dialog's (tested there); here the
// panel's layout, borders and fold reach it each in its place.
TEST_F(BookletWatermarkPanel, TheBookletPictureByLayoutFoldAndBorders) {
  // The panel doesn't have to be opened, as the name is worked out from three fields that the loop
  // sets directly.
  start(false);
  struct Row {
    SInt32 layout, borders, fold;
    const char* picture;
  };
  // The borders and the fold show up separately in the name. With layout 1 the name has "Booklet",
  // and borders 2 add "Outlines"; with layout 2 the same borders 2 and fold 53 give just
  // "Fold-Staple". Fold 43 gives the fold without the staple and fold 1 neither.
  const Row rows[] = {
      {1, 2, 53, "BookletCreation_Booklet-Fold-Staple-Outlines.gif"},
      {1, 1, 43, "BookletCreation_Booklet-Fold.gif"},
      {2, 2, 53, "BookletCreation_Fold-Staple.gif"},
      {2, 1, 1, "BookletCreation_None.gif"},
  };
  for (const Row& r : rows) {
    panel()->bookletLayout = r.layout;
    panel()->drawOutlines = r.borders;
    panel()->bookletFold = r.fold;
    EXPECT_EQ(producttest::utf8(BookletPictureName(panel())), r.picture) << r.layout << r.borders << r.fold;
  }
}

// The pixel (0xAARRGGBB) of a PNG file at (x, y), y from the top.
uint32_t pngPixel(cairo_surface_t* s, int x, int y) {
  // The start of a row is found with the stride, since cairo may make rows longer than the width
  // needs.
  const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

// Judges the preview by its pixels in a picture of the whole window: first where the preview lies,
// then how many pixels inside are white or bluish and whether each edge is dark. The second
// picture, without a watermark, is the control that shows the ink came from the watermark.
TEST_F(BookletWatermarkPanel, ThePreviewShowsAWhitePageInABlackFrameWithTheWatermarksInk) {
  setString(kWatermarkNameKey, "DRAFT");
  setFlag(kBookletLayoutKey, true);
  start();
  const std::string file = producttest::picturePath("BookletWatermarkPanel.png");
  std::string error;
  ASSERT_TRUE(robot::saveWindowPNG(window_, file, &error)) << error;
  ControlRef preview = control(kBWWatermarkPreviewID);
  ASSERT_NE(preview, nullptr);
  // The preview's place in the window's content (the picture's area): its
  // frame and those of the views it lies in.
  HIViewRef content = nullptr;
  HIViewFindByID(HIViewGetRoot(window_), kHIViewWindowContentID, &content);
  HIRect bounds = CGRectZero;
  HIViewGetFrame(preview, &bounds);
  // A view's frame is given in its parent's coordinates, so the origins of the parents are added
  // up until the window's content view is reached. A preview at 10 inside a group at 20 lies at 30
  // in the picture.
  for (HIViewRef v = HIViewGetSuperview(preview); v && v != content; v = HIViewGetSuperview(v)) {
    HIRect frame = CGRectZero;
    HIViewGetFrame(v, &frame);
    bounds.origin.x += frame.origin.x;
    bounds.origin.y += frame.origin.y;
  }
  const int left = int(bounds.origin.x), top = int(bounds.origin.y);
  const int width = int(bounds.size.width), height = int(bounds.size.height);

  struct Count {
    int white = 0, black = 0, ink = 0;
  };
  auto count = [&](const std::string& png) {
    Count n;
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    // cairo reports an unreadable file through the surface's status and doesn't return null.
    EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    // Pending drawing must be finished before the pixel memory is read directly.
    cairo_surface_flush(s);
    // Three pixels are left out on each side so that the frame isn't counted with the page.
    for (int y = top + 3; y < top + height - 3; ++y)
      for (int x = left + 3; x < left + width - 3; ++x) {
        const uint32_t p = pngPixel(s, x, y);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r > 250 && g > 250 && b > 250) ++n.white;
        // Ink is recognised by blue outweighing red: 200, 200, 255 counts because 255 is more than
        // 230, while white, black and gray, with equal parts, never do.
        if (b > r + 30) ++n.ink;
      }
    // The frame: on each of the four edges, at its middle, a dark pixel
    // within the outermost three.
    auto dark = [&](int x, int y) {
      const uint32_t p = pngPixel(s, x, y);
      // The limit is well above black because a smoothed line may come out gray: black covering
      // half a pixel of white gives about 128, which still counts.
      return ((p >> 16) & 0xFF) < 170 && ((p >> 8) & 0xFF) < 170 && (p & 0xFF) < 170;
    };
    for (int edge = 0; edge < 4; ++edge) {
      bool found = false;
      for (int d = 0; d < 3 && !found; ++d) {
        // Edges 0 to 3 are left, right, top and bottom. For a preview at left 10 and 100 wide,
        // edge 1 looks at x 109, 108 and 107 at half the height and stops at the first dark pixel.
        const int x = edge == 0 ? left + d : edge == 1 ? left + width - 1 - d : left + width / 2;
        const int y = edge == 2 ? top + d : edge == 3 ? top + height - 1 - d : top + height / 2;
        found = dark(x, y);
      }
      // Each edge adds one at most, so 4 means that all four sides are framed.
      n.black += found;
    }
    cairo_surface_destroy(s);
    return n;
  };
  SCOPED_TRACE(testing::Message() << "preview at " << left << "," << top << " " << width << "x" << height);
  const Count drawn = count(file);
  // Half the area leaves room for the watermark's own pixels and their smoothed borders.
  EXPECT_GT(drawn.white, width * height / 2) << "the page is white";
  EXPECT_EQ(drawn.black, 4) << "the page is framed in black on its four sides";
  EXPECT_GT(drawn.ink, 50) << "the watermark's blue ink is on the page";

  // No watermark: the same page without ink.
  const std::string none = producttest::picturePath("BookletWatermarkPanelNoWatermark.png");
  ASSERT_TRUE(play(robot::Steps().choose(kWatermarkPopup, "No Watermark").snapshot(none)));
  // The place measured earlier is used again, as the second picture is of the same window.
  const Count blank = count(none);
  // No bluish pixel may be left at all, which shows that the test for ink picks up nothing from
  // the page or its frame.
  EXPECT_EQ(blank.ink, 0);
  EXPECT_EQ(blank.black, 4);
  EXPECT_GT(blank.white, width * height / 2);
}

// The panel isn't started: the pages are looked up as files of the bundle and then asked for
// through the help call the product uses. The file check tells a missing page apart from a failing
// call.
TEST_F(BookletWatermarkPanel, TheHelpPagesTheProductAsksForAreInTheBook) {
  const std::string book = std::string(ORVEL_BUNDLE_DIR) + "/Contents/Resources/English.lproj/OrvelFeaturesHelp/";
  for (CFStringRef page : {kWatermarkEditorHelpPage, kBackgroundFormSetupHelpPage}) {
    SCOPED_TRACE(producttest::utf8(page));
    EXPECT_TRUE(std::filesystem::is_regular_file(book + producttest::utf8(page)));
    EXPECT_EQ(DisplayHelp(bundle_, page, nullptr), noErr);
  }
}

}  // namespace
