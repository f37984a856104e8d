// The Paper/Output panel's picture panes. Each table below maps one value
// of the context to the picture that stands for it.
//
// No process-wide state.
#include "paperoutput/PaperOutputPictures.h"

#include "paperoutput/PaperOutputContext.h"
#include "paperoutput/PaperOutputMaps.h"
#include "paperoutput/PaperOutputPanel.h"
#include "services/ImageImportManager.h"
#include "services/SettingMap.h"

namespace {

// Turns the panel's settings into stacks of pictures and draws them in the picture panes. A draw
// event enters at the handler at the end, which asks PaperOutputPictureLayers for the layers of
// the pane's number; that function looks values up in the constant tables and passes the finishing
// pane on to finishingLayers. Names that a table lacks come back as NULL and are dropped by
// Layers, so an unknown value gives no picture unless its case names a fallback. Nothing is cached
// between draws, so a changed setting needs no more than a redraw of its pane.
struct NamedValue {
  SInt32 value;
  CFStringRef name;
};

// The name of the first row holding value, or NULL.
template <size_t N>
CFStringRef lookup(const NamedValue (&table)[N], SInt32 value) {
  // The array reference carries its length N, so these tables need no closing row, unlike the
  // _SettingMap tables. The strings are constants, and the caller must not release the result.
  for (const NamedValue& row : table)
    if (row.value == value) return row.name;
  return nullptr;
}

// A job type without a row, such as 4, gives no layer, and the handler then draws nothing.
const NamedValue kJobTypePictures[] = {
    {1, CFSTR("JobType_NormalPrint.gif")}, {2, CFSTR("JobType_HoldJob.gif")},
    {3, CFSTR("JobType_SavedJob.gif")},    {5, CFSTR("JobType_Fax.gif")},
    {6, CFSTR("JobType_SecurePrint.gif")}, {7, CFSTR("JobType_DelayPrint.gif")},
    {8, CFSTR("JobType_SampleSet.gif")},   {9, CFSTR("JobType_BackgroundForm.gif")}};

const NamedValue kDuplexPictures[] = {{1, CFSTR("2SidedPrinting_1Sided.gif")},
                                      {2, CFSTR("2SidedPrinting_2Sided.gif")},
                                      {3, CFSTR("2SidedPrinting_2SidedFlip.gif")}};

// Different staple positions share one picture here: 5 and 6 both show one staple, 10 and 12 both
// show two. Value 1 has a picture of its own, so choosing no staple still repaints the pane.
const NamedValue kOfficeStaplePictures[] = {{1, CFSTR("OfficeFinishing_None.gif")},
                                            {5, CFSTR("OfficeFinishing_1St.gif")},
                                            {6, CFSTR("OfficeFinishing_1St.gif")},
                                            {10, CFSTR("OfficeFinishing_2St.gif")},
                                            {12, CFSTR("OfficeFinishing_2St.gif")},
                                            {54, CFSTR("OfficeFinishing_4St.gif")}};

// Values 2 and 4 share the three-hole picture. The rows are not in numeric order, which is
// harmless because no value occurs twice.
const NamedValue kOfficePunchPictures[] = {{1, CFSTR("OfficeFinishing_None.gif")},
                                           {2, CFSTR("OfficeFinishing_3Hp.gif")},
                                           {4, CFSTR("OfficeFinishing_3Hp.gif")},
                                           {3, CFSTR("OfficeFinishing_2Hp.gif")},
                                           {5, CFSTR("OfficeFinishing_4Hp.gif")}};

const NamedValue kOutputColorPictures[] = {{2, CFSTR("OutputColor_Color.gif")},
                                           {1, CFSTR("OutputColor_BlackandWhite.gif")}};
// Also the finishing pane's picture for option 0 while booklet layout is off.
#define kOutputColorOtherPicture CFSTR("OutputColor_PrnDef.gif")

// ---- Production finishing ---------------------------------------------------

#define kNormalPicture CFSTR("ProductionFinishing_Normal.gif")

// Pictures of a whole finishing option.
const NamedValue kFinishingOptionPictures[] = {{1, kNormalPicture},
                                               {2, CFSTR("ProductionFinishing_Slip_Sheets.gif")},
                                               {3, CFSTR("ProductionFinishing_Bklt_Fold.gif")},
                                               {22, CFSTR("ProductionFinishing_Custom.gif")}};

// This table and the two after it use separate value ranges (5 to 8, 10 to 13, 26 to 29), one for
// each staple field of the context. combinedStaplePicture consults all three.
const NamedValue kOneStaplePictures[] = {{5, CFSTR("ProductionFinishing_1St_TLTR.gif")},
                                         {6, CFSTR("ProductionFinishing_1St_BLTL.gif")},
                                         {7, CFSTR("ProductionFinishing_1St_TRBR.gif")},
                                         {8, CFSTR("ProductionFinishing_1St_BRBL.gif")}};
const NamedValue kTwoStaplesPictures[] = {{10, CFSTR("ProductionFinishing_2St_LT.gif")},
                                          {11, CFSTR("ProductionFinishing_2St_TR.gif")},
                                          {12, CFSTR("ProductionFinishing_2St_BL.gif")},
                                          {13, CFSTR("ProductionFinishing_2St_RB.gif")}};
const NamedValue kCenterStaplePictures[] = {{26, CFSTR("ProductionFinishing_CtSt_LT.gif")},
                                            {27, CFSTR("ProductionFinishing_CtSt_TR.gif")},
                                            {28, CFSTR("ProductionFinishing_CtSt_BL.gif")},
                                            {29, CFSTR("ProductionFinishing_CtSt_RB.gif")}};

// Hole punches by edge; the columns are the two-, three- and four-hole
// pictures.
struct PunchPictures {
  SInt32 edge;
  CFStringRef twoHoles, threeHoles, fourHoles;
};
const PunchPictures kHolePunchPictures[] = {
    {32, CFSTR("ProductionFinishing_2Hp_LT.gif"), CFSTR("ProductionFinishing_3Hp_LT.gif"),
     CFSTR("ProductionFinishing_4Hp_LT.gif")},
    {33, CFSTR("ProductionFinishing_2Hp_TR.gif"), CFSTR("ProductionFinishing_3Hp_TR.gif"),
     CFSTR("ProductionFinishing_4Hp_TR.gif")},
    {34, CFSTR("ProductionFinishing_2Hp_BL.gif"), CFSTR("ProductionFinishing_3Hp_BL.gif"),
     CFSTR("ProductionFinishing_4Hp_BL.gif")},
    {35, CFSTR("ProductionFinishing_2Hp_RB.gif"), CFSTR("ProductionFinishing_3Hp_RB.gif"),
     CFSTR("ProductionFinishing_4Hp_RB.gif")}};

// Option 36 by the Z-fold value.
const NamedValue kZFoldOptionPictures[] = {{38, CFSTR("ProductionFinishing_ZFold_Half_Left.gif")},
                                           {39, CFSTR("ProductionFinishing_ZFold_Half_Right.gif")}};

// The half-sheet Z-fold beneath the combined finishings (49 to 52): the
// picture bound at the edge the Z-fold value names (38 left, 39 right), as
// the multiple finishing dialog's mimic shows it.
const NamedValue kZFoldHalfSheetPictures[] = {{38, CFSTR("ProductionFinishing_ZFold_HalfSheet-LeftBind.gif")},
                                              {39, CFSTR("ProductionFinishing_ZFold_HalfSheet-RightBind.gif")}};

// Option 18 (tri-folds) by the fold value: the full names.
const NamedValue kTriFoldPictures[] = {{19, CFSTR("C_Fold.gif")}, {20, CFSTR("Z_Fold.gif")}};

// Option 40 by the fold value.
const NamedValue kFoldPictures[] = {{41, CFSTR("ProductionFinishing_BiFold_Inside.gif")},
                                    {42, CFSTR("ProductionFinishing_BiFold_Outside.gif")},
                                    {43, CFSTR("ProductionFinishing_Bklt_Fold_Layout.gif")},
                                    {44, CFSTR("ProductionFinishing_Bklt_Fold&Stpl_Layout.gif")},
                                    {45, CFSTR("ProductionFinishing_CTri-Fold_Inside.gif")},
                                    {46, CFSTR("ProductionFinishing_CTri-Fold_Outside.gif")},
                                    {47, CFSTR("ProductionFinishing_ZFold_Inside.gif")},
                                    {48, CFSTR("ProductionFinishing_ZFold_Outside.gif")}};

// Option 24 by the fold value, with booklet layout on and off.
const NamedValue kBookletFoldLayoutPictures[] = {{43, CFSTR("ProductionFinishing_Bklt_Fold_Layout.gif")},
                                                 {53, CFSTR("ProductionFinishing_Bklt_Fold&Stpl_Layout.gif")}};
// Both booklet tables have the same keys, so booklet layout changes the artwork but not which fold
// values are known. They must also keep the same number of rows; finishingLayers chooses between
// them in one expression.
const NamedValue kBookletFoldPictures[] = {{43, CFSTR("ProductionFinishing_Bklt_Fold.gif")},
                                           {53, CFSTR("ProductionFinishing_BKlt_Fold&Stple.gif")}};

// The hole-punch picture of the context's edge and number of holes: two
// holes for code 3, three for 4, four for any other code.
CFStringRef holePunchPicture(const _PaperOutputContext* c) {
  for (const PunchPictures& row : kHolePunchPictures) {
    // The edge picks the row and the hole code picks the column: edge 33 with code 4 gives
    // ProductionFinishing_3Hp_TR.gif.
    if (row.edge != c->FinishingHolePunchValue) continue;
    if (c->FinishingHolePunchOptions == 3) return row.twoHoles;
    if (c->FinishingHolePunchOptions == 4) return row.threeHoles;
    return row.fourHoles;
  }
  // An edge outside 32 to 35 has no picture, whatever the hole code; callers pass the NULL on to
  // Layers, which ignores it.
  return nullptr;
}

// The staple picture of the combined finishings, a later rule replacing an
// earlier one; with the Z-fold (50, 51) only the two staples and centre
// staples at the binding edges (left 10 and 26, right 13 and 29) count.
CFStringRef combinedStaplePicture(const _PaperOutputContext* c) {
  const bool withZFold = c->FinishingOptions == 50 || c->FinishingOptions == 51;
  // The weakest choice comes first and may be NULL. With staple values 5 and 11 and no centre
  // staple, option 49 ends with the two-staple picture for 11; option 50 rejects 11, because it is
  // not at a binding edge, and stays with the one-staple picture for 5.
  CFStringRef picture = lookup(kOneStaplePictures, c->FinishingStaple1Value);
  const SInt32 two = c->FinishingStaple2Value, center = c->FinishingStapleCenterValue;
  if (CFStringRef p = lookup(kTwoStaplesPictures, two); p && (!withZFold || two == 10 || two == 13)) picture = p;
  // Tested last, so an accepted centre staple wins over both other kinds. A rejected one leaves
  // the earlier picture in place instead of clearing it.
  if (CFStringRef p = lookup(kCenterStaplePictures, center); p && (!withZFold || center == 26 || center == 29))
    picture = p;
  return picture;
}

// The hole punch beside a half-sheet Z-fold: only along the left or right edge.
CFStringRef zFoldHolePunchPicture(const _PaperOutputContext* c) {
  const SInt32 edge = c->FinishingHolePunchValue;
  // Edges 33 and 34 do have punch pictures, but they are withheld here because the half-sheet
  // artwork is bound at the left or right.
  return edge == 32 || edge == 35 ? holePunchPicture(c) : nullptr;
}

// Collects layers; the first one added erases the pane.
class Layers {
 public:
  void add(CFStringRef name) {
    if (!name) return;
    // The flag is taken before the new layer goes in, so it is false for the first layer and true
    // afterwards. Since NULL names never get this far, a missing base picture makes the next real
    // one the layer that erases.
    layers_.push_back({name, Boolean(!layers_.empty())});
  }
  // The picture over the Normal page, or nothing without a picture.
  void overNormal(CFStringRef name) {
    // Checked before the Normal page is added; otherwise an unknown value would show a bare page
    // as if it were a finishing.
    if (!name) return;
    add(kNormalPicture);
    add(name);
  }
  // Moves the list out, so it is called once, as the last use of the object.
  std::vector<PaperOutputPictureLayer> take() { return std::move(layers_); }

 private:
  std::vector<PaperOutputPictureLayer> layers_;
};

std::vector<PaperOutputPictureLayer> finishingLayers(const _PaperOutputContext* c) {
  Layers layers;
  const bool booklet = c->BookletLayout == 1;
  switch (c->FinishingOptions) {
    case 0:
      layers.add(booklet ? CFSTR("ProductionFinishing_Bklt_Layout.gif") : kOutputColorOtherPicture);
      break;
    // In this case and the next three, a single finishing lies over the Normal page, and only the
    // field belonging to that option is read; values left in the other finishing fields have no
    // effect.
    case 4: layers.overNormal(lookup(kOneStaplePictures, c->FinishingStaple1Value)); break;
    case 9: layers.overNormal(lookup(kTwoStaplesPictures, c->FinishingStaple2Value)); break;
    case 25: layers.overNormal(lookup(kCenterStaplePictures, c->FinishingStapleCenterValue)); break;
    case 30: layers.overNormal(holePunchPicture(c)); break;
    case 36: layers.add(lookup(kZFoldOptionPictures, c->FinishingZFoldValue)); break;
    case 18: layers.add(lookup(kTriFoldPictures, c->FinishingFoldValue)); break;
    case 40: layers.add(lookup(kFoldPictures, c->FinishingFoldValue)); break;
    case 24:
      // The conditional works because both tables have the same array type. With different row
      // counts they would decay to pointers, and lookup could no longer deduce N, so the code
      // would not compile.
      layers.add(lookup(booklet ? kBookletFoldLayoutPictures : kBookletFoldPictures, c->FinishingFoldValue));
      break;
    case 49:
      // With one staple 5, no other staple, edge 32 and hole code 3, the layers are the Normal
      // page (erasing), 1St_TLTR and 2Hp_LT.
      layers.overNormal(combinedStaplePicture(c));
      layers.add(holePunchPicture(c));
      break;
    case 50:
      // The half sheet takes the place of the Normal page and must be added first, as later layers
      // are drawn over it. Z-fold 38, edge 32, hole code 4 and two staples 10 give
      // HalfSheet-LeftBind, 3Hp_LT and 2St_LT in that order.
      layers.add(lookup(kZFoldHalfSheetPictures, c->FinishingZFoldValue));
      layers.add(zFoldHolePunchPicture(c));
      layers.add(combinedStaplePicture(c));
      break;
    case 51:
      layers.add(lookup(kZFoldHalfSheetPictures, c->FinishingZFoldValue));
      layers.add(combinedStaplePicture(c));
      break;
    case 52:
      layers.add(lookup(kZFoldHalfSheetPictures, c->FinishingZFoldValue));
      layers.add(zFoldHolePunchPicture(c));
      break;
    default:
      // Options 1, 2, 3 and 22 are complete pictures in themselves; other numbers arriving here
      // leave the list empty.
      layers.add(lookup(kFinishingOptionPictures, c->FinishingOptions));
      break;
  }
  return layers.take();
}

}  // namespace

std::vector<PaperOutputPictureLayer> PaperOutputPictureLayers(const _PaperOutputContext* c, SInt32 paneID) {
  if (!c) return {};
  Layers layers;
  switch (paneID) {
    case kPaperOutputJobTypeIconID:
      // The popup's position is converted to a ticket value first, because the table is keyed by
      // ticket values. Without the popup there is no layer.
      if (c->jobTypePopup)
        layers.add(lookup(kJobTypePictures, UIToTicket(JobTypeMap, GetControl32BitValue(c->jobTypePopup))));
      break;
    // The override for booklets affects the picture alone; the context is const here and keeps its
    // own two-sided value.
    case kPaperOutputDuplexIconID:
      // Booklets print on both sides, flipped on the short edge: the picture
      // of the value the ticket receives.
      layers.add(lookup(kDuplexPictures, c->BookletLayout == 1 ? kBookletDuplex : c->FinishingDuplex));
      break;
    case kPaperOutputOfficeStapleIconID:
      if (c->officeStaplePopup)
        layers.add(lookup(kOfficeStaplePictures, GetPopupButtonTicketValue(c->officeStaplePopup)));
      break;
    case kPaperOutputOfficePunchIconID:
      if (c->officePunchPopup)
        layers.add(lookup(kOfficePunchPictures, GetPopupButtonTicketValue(c->officePunchPopup)));
      break;
    case kPaperOutputOutputColorIconID: {
      // Values other than 1 and 2 fall back to the printer-default picture, so this pane always
      // has a layer.
      CFStringRef name = lookup(kOutputColorPictures, c->FinishingOutputColor);
      layers.add(name ? name : kOutputColorOtherPicture);
      break;
    }
    case kPaperOutputFinishingIconID:
      return finishingLayers(c);
    default:
      break;
  }
  return layers.take();
}

OSStatus pdeShellPaperOutputDrawIconEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto context = static_cast<_PaperOutputContext*>(userData);
  if (!context || GetEventClass(event) != kEventClassControl || GetEventKind(event) != kEventControlDraw)
    return eventNotHandledErr;
  ControlRef control = nullptr;
  SInt32 number = 0;
  // The range also covers numbers that have no picture; for those the layer list is empty and the
  // loop below does nothing.
  if (!GetPaperOutputEventControl(event, kPaperOutputFirstPictureID, kPaperOutputLastPictureID, &control, &number))
    return eventNotHandledErr;
  if (!IsControlVisible(control)) return eventNotHandledErr;
  // Order matters: the first layer erases the pane, and the rest are drawn on top of it.
  for (const PaperOutputPictureLayer& layer : PaperOutputPictureLayers(context, number))
    DrawImage(layer.name, control, layer.noErase);
  // Answered even after drawing, so the event still goes on to any other handler of the control.
  return eventNotHandledErr;
}
