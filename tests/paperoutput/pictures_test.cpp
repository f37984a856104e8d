// The Paper/Output panel's picture panes: the pictures each pane shows per
// state of the context (one table), that every named picture is in the
// bundle, and the draw handler drawing them into a visible pane only.
#include <string>
#include <vector>

#include "paperoutput/PanelFixture.h"
#include "paperoutput/PaperOutputPictures.h"
#include "platform/graphics/GraphicsImpl.h"
#include "platform/ui/ViewDrawing.h"

namespace {

using potest::PanelTest;

// The pane's layers as "name" for the first and "+name" for each drawn over it.
std::vector<std::string> layerNames(const _PaperOutputContext* c, SInt32 pane) {
  // The order of the names is the drawing order. A layer with noErase set is drawn over what is
  // already there and gets the "+", so a row in the table also fixes which layer is the base.
  std::vector<std::string> names;
  for (const PaperOutputPictureLayer& layer : PaperOutputPictureLayers(c, pane))
    names.push_back(std::string(layer.noErase ? "+" : "") + potest::utf8(layer.name));
  return names;
}

// A row sets up a context and lists the layers expected for one pane. The setter is a plain
// function pointer, so the lambdas in the table must not capture anything.
struct PictureCase {
  const char* name;
  SInt32 pane;
  void (*set)(_PaperOutputContext*);
  std::vector<std::string> layers;
};

// Runs the table below. The context is a local one filled by the row, so no panel has to be opened
// for it.
class Pictures : public PanelTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(Pictures, ShowThePicturesOfTheState) {
  _PaperOutputContext c{};
  // In these rows 2 stands for no booklet layout and 1 for booklet layout. It is set before the
  // row's setter runs, so that a row can replace it; the other fields start at 0.
  c.BookletLayout = 2;
  GetParam().set(&c);
  EXPECT_EQ(layerNames(&c, GetParam().pane), GetParam().layers);
}

// Shortens the file names: adjacent string literals are joined, so PF "Normal.gif" becomes
// "ProductionFinishing_Normal.gif". It is undefined again right after the table.
#define PF "ProductionFinishing_"
const PictureCase kPictures[] = {
    // Two-sided printing, output colour.
    {"simplex", 111, [](_PaperOutputContext* c) { c->FinishingDuplex = 1; }, {"2SidedPrinting_1Sided.gif"}},
    {"short_edge", 111, [](_PaperOutputContext* c) { c->FinishingDuplex = 3; }, {"2SidedPrinting_2SidedFlip.gif"}},
    {"duplex_unknown", 111, [](_PaperOutputContext* c) { c->FinishingDuplex = -1; }, {}},
    // A booklet prints flipped on the short edge: the picture of what is written.
    {"booklet_duplex", 111,
     [](_PaperOutputContext* c) {
       // The context asks for one-sided printing, but the layout wins, and the picture is the same
       // as for two-sided value 3.
       c->BookletLayout = 1;
       c->FinishingDuplex = 1;
     },
     {"2SidedPrinting_2SidedFlip.gif"}},
    {"colour", 120, [](_PaperOutputContext* c) { c->FinishingOutputColor = 2; }, {"OutputColor_Color.gif"}},
    {"grayscale", 120, [](_PaperOutputContext* c) { c->FinishingOutputColor = 1; },
     {"OutputColor_BlackandWhite.gif"}},
    {"colour_default", 120, [](_PaperOutputContext* c) { c->FinishingOutputColor = kSettingMapUnsetValue; },
     {"OutputColor_PrnDef.gif"}},
    // The office panes have no popups on this panel.
    {"office_staple_without_popup", 114, [](_PaperOutputContext*) {}, {}},
    {"office_punch_without_popup", 117, [](_PaperOutputContext*) {}, {}},
    // Production finishing.
    {"printer_default", 124, [](_PaperOutputContext* c) { c->FinishingOptions = 0; }, {"OutputColor_PrnDef.gif"}},
    {"printer_default_booklet", 124, [](_PaperOutputContext* c) { c->BookletLayout = 1; },
     {PF "Bklt_Layout.gif"}},
    {"none", 124, [](_PaperOutputContext* c) { c->FinishingOptions = 1; }, {PF "Normal.gif"}},
    {"booklet_maker", 124, [](_PaperOutputContext* c) { c->FinishingOptions = 3; }, {PF "Bklt_Fold.gif"}},
    {"custom", 124, [](_PaperOutputContext* c) { c->FinishingOptions = 22; }, {PF "Custom.gif"}},
    {"one_staple", 124,
     [](_PaperOutputContext* c) {
       // Option 4 takes its position from the first staple value: 8 adds the "1St_BRBL" layer over
       // the normal page. With no position set, as in the next row, not even the page is drawn.
       c->FinishingOptions = 4;
       c->FinishingStaple1Value = 8;
     },
     {PF "Normal.gif", "+" PF "1St_BRBL.gif"}},
    {"one_staple_without_position", 124, [](_PaperOutputContext* c) { c->FinishingOptions = 4; }, {}},
    {"centre_staple", 124,
     [](_PaperOutputContext* c) {
       c->FinishingOptions = 25;
       c->FinishingStapleCenterValue = 27;
     },
     {PF "Normal.gif", "+" PF "CtSt_TR.gif"}},
    {"three_holes_bottom", 124,
     [](_PaperOutputContext* c) {
       // The hole kind and the position are looked up separately: kind 4 gives "3Hp" and position
       // 34 gives "BL".
       c->FinishingOptions = 30;
       c->FinishingHolePunchOptions = 4;
       c->FinishingHolePunchValue = 34;
     },
     {PF "Normal.gif", "+" PF "3Hp_BL.gif"}},
    {"other_holes_code_draws_four_holes", 124,
     [](_PaperOutputContext* c) {
       // Kind 7 is none of the kinds 3, 4 and 5 used elsewhere in the table, and it falls back to
       // four holes at the given position.
       c->FinishingOptions = 30;
       c->FinishingHolePunchOptions = 7;
       c->FinishingHolePunchValue = 34;
     },
     {PF "Normal.gif", "+" PF "4Hp_BL.gif"}},
    {"z_fold_half_sheet", 124,
     [](_PaperOutputContext* c) {
       c->FinishingOptions = 36;
       c->FinishingZFoldValue = 39;
     },
     {PF "ZFold_Half_Right.gif"}},
    {"c_tri_fold", 124,
     [](_PaperOutputContext* c) {
       // This name has no PF in front, unlike the fold picture of option 40 in the next row,
       // although both options read the same fold field.
       c->FinishingOptions = 18;
       c->FinishingFoldValue = 19;
     },
     {"C_Fold.gif"}},
    {"fold", 124,
     [](_PaperOutputContext* c) {
       c->FinishingOptions = 40;
       c->FinishingFoldValue = 46;
     },
     {PF "CTri-Fold_Outside.gif"}},
    {"booklet_fold_and_staple_with_layout", 124,
     [](_PaperOutputContext* c) {
       // This row and the next share option 24 and fold 53 and differ in the layout alone, which
       // decides between the two pictures.
       c->FinishingOptions = 24;
       c->FinishingFoldValue = 53;
       c->BookletLayout = 1;
     },
     {PF "Bklt_Fold&Stpl_Layout.gif"}},
    {"booklet_fold_and_staple_without_layout", 124,
     [](_PaperOutputContext* c) {
       c->FinishingOptions = 24;
       c->FinishingFoldValue = 53;
     },
     {PF "BKlt_Fold&Stple.gif"}},
    {"staple_and_punch", 124,
     [](_PaperOutputContext* c) {
       // Staple 11 gives "2St_TR", and kind 3 at position 33 gives "2Hp_TR". The staple is drawn
       // before the holes, both over the normal page.
       c->FinishingOptions = 49;
       c->FinishingStaple2Value = 11;
       c->FinishingHolePunchOptions = 3;
       c->FinishingHolePunchValue = 33;
     },
     {PF "Normal.gif", "+" PF "2St_TR.gif", "+" PF "2Hp_TR.gif"}},
    {"staple_and_punch_without_staple", 124,
     [](_PaperOutputContext* c) {
       // Without a staple position the normal page is left out too, and the holes become the first
       // layer, so they carry no "+".
       c->FinishingOptions = 49;
       c->FinishingHolePunchOptions = 3;
       c->FinishingHolePunchValue = 32;
     },
     {PF "2Hp_LT.gif"}},
    // The half-sheet Z-fold bound at the left edge (38) is the left-bound picture.
    {"staple_punch_z_fold_left", 124,
     [](_PaperOutputContext* c) {
       // With the Z-fold the holes are drawn before the staple, the reverse of option 49. The base
       // is the folded sheet bound on the side given by the fold value.
       c->FinishingOptions = 50;
       c->FinishingZFoldValue = 38;
       c->FinishingStapleCenterValue = 26;
       c->FinishingHolePunchOptions = 5;
       c->FinishingHolePunchValue = 32;
     },
     {PF "ZFold_HalfSheet-LeftBind.gif", "+" PF "4Hp_LT.gif", "+" PF "CtSt_LT.gif"}},
    {"staple_punch_z_fold_top_edge_staple_is_left_out", 124,
     [](_PaperOutputContext* c) {
       // Neither staple 11 nor hole position 33 adds a layer here, although both draw one under
       // option 49. The folded sheet stands alone.
       c->FinishingOptions = 50;
       c->FinishingZFoldValue = 39;
       c->FinishingStaple2Value = 11;
       c->FinishingHolePunchValue = 33;
     },
     {PF "ZFold_HalfSheet-RightBind.gif"}},
    {"staple_z_fold_right", 124,
     [](_PaperOutputContext* c) {
       // Both staple fields are set, and the one for two staples decides: 13 gives "2St_RB", while
       // the 7 in the first field adds no layer.
       c->FinishingOptions = 51;
       c->FinishingZFoldValue = 39;
       c->FinishingStaple1Value = 7;
       c->FinishingStaple2Value = 13;
     },
     {PF "ZFold_HalfSheet-RightBind.gif", "+" PF "2St_RB.gif"}},
    {"punch_z_fold", 124,
     [](_PaperOutputContext* c) {
       c->FinishingOptions = 52;
       c->FinishingZFoldValue = 39;
       c->FinishingHolePunchOptions = 4;
       c->FinishingHolePunchValue = 35;
     },
     {PF "ZFold_HalfSheet-RightBind.gif", "+" PF "3Hp_RB.gif"}},
    {"bind_draws_nothing", 124, [](_PaperOutputContext* c) { c->FinishingOptions = 14; }, {}},
    {"coil_punch_draws_nothing", 124, [](_PaperOutputContext* c) { c->FinishingOptions = 58; }, {}},
    {"not_a_picture_pane", 122, [](_PaperOutputContext* c) { c->FinishingOptions = 1; }, {}},
};
#undef PF

INSTANTIATE_TEST_SUITE_P(States, Pictures, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

// A null context gives an empty list, even for a pane that has pictures.
TEST(PicturesWithoutContext, ShowNothing) { EXPECT_TRUE(PaperOutputPictureLayers(nullptr, 124).empty()); }

// Every picture a table names is one the bundle carries.
TEST_F(PanelTest, EveryNamedPictureIsInTheBundle) {
  makeWindow();
  // Goes through the same table again, with the same starting context, and looks up each layer
  // that the product returns. A picture that no row reaches is not covered, so a new state needs a
  // row in the table.
  for (const PictureCase& row : kPictures) {
    _PaperOutputContext c{};
    c.BookletLayout = 2;
    row.set(&c);
    for (const PaperOutputPictureLayer& layer : PaperOutputPictureLayers(&c, row.pane))
      EXPECT_NE(ImageImportManager::imageForFilename(layer.name), nullptr) << potest::utf8(layer.name);
  }
}

// The job-type pane follows the job-type popup.
TEST_F(PanelTest, JobTypePictureFollowsThePopup) {
  openPanel();
  // Position and picture are paired by the popup's item order: 1 is the normal print, 2 the saved
  // job and 3 the background form.
  for (auto [position, picture] : {std::pair{1, "JobType_NormalPrint.gif"}, std::pair{2, "JobType_SavedJob.gif"},
                                   std::pair{3, "JobType_BackgroundForm.gif"}}) {
    // Setting the control's value is enough, as the layers are worked out from the popup at the
    // time of asking. No field of the context is changed.
    SetControl32BitValue(context_->jobTypePopup, position);
    EXPECT_EQ(layerNames(context_, 104), std::vector<std::string>{picture});
  }
}

// The pane's pixels differ from the window's background.
bool drawsIn(WindowRef window, ControlRef pane) {
  // Draws the whole window into a picture and searches the pane's rectangle for a first differing
  // pixel. The colour at (2, 2) serves as the background, so that corner has to stay free of
  // controls.
  graphics::SurfacePtr picture = ui::renderWindow(window);
  Rect r;
  GetControlBounds(pane, &r);
  const uint32_t background = graphics::pixelAt(picture.get(), 2, 2);
  // The right and bottom edges of a Rect lie outside it, so both loops stop one short of them.
  for (int v = r.top; v < r.bottom; ++v)
    for (int h = r.left; h < r.right; ++h)
      if (graphics::pixelAt(picture.get(), h, v) != background) return true;
  return false;
}

TEST_F(PanelTest, AVisiblePaneIsDrawnAndAHiddenOneIsNot) {
  openPanel();
  context_->FinishingOptions = 1;
  // The visible pane must be shown to draw first. Otherwise the two checks for an empty pane below
  // would also pass if nothing were ever drawn.
  ASSERT_TRUE(drawsIn(window_, context_->finishingIcon));
  HideControl(context_->finishingIcon);
  EXPECT_FALSE(drawsIn(window_, context_->finishingIcon));
  // Shown again so that an empty pane in the last check is due to option 14, which has no picture,
  // and not to the pane being hidden.
  ShowControl(context_->finishingIcon);
  // Options without a picture leave the pane empty.
  context_->FinishingOptions = 14;
  EXPECT_FALSE(drawsIn(window_, context_->finishingIcon));
}

}  // namespace
