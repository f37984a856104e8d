// The table of the bundle's pictures: file names (exactly as the product
// asks for them, misspellings and all) and their recipes.
#include <set>
#include <stdexcept>
#include <utility>

#include "tools/artwork/Artwork.h"

namespace artwork {
namespace {

// Sizes. Pictures drawn over each other share a size.
constexpr int kPaperSide = 32;                            // stock icons and their overlays
constexpr int kFinishingW = 64, kFinishingH = 80;         // finishing pages and their marks
constexpr int kMimicW = 96, kMimicH = 120;                // the multiple-finishing mimic
constexpr int kFoldSide = 48;                             // fold rows (54-pixel pitch)
constexpr int kPanelSide = 64;                            // panel and dialog pictures
constexpr int kBookletW = 96, kBookletH = 72;             // booklet creation preview
constexpr int kButtonSide = 16;                           // bevel-button images
// Recipes for icon families are written in a 128-unit square; the encoder scales that drawing down
// for the smaller members.
constexpr int kIconSide = 128;                            // icon families: 16, 32 and 128

const Rgb kWhite{255, 255, 255};

// Collects the table's rows in the order they are added. The shorthands gif, panel and icns all
// end in add, so the check for repeated names covers every row.
struct Builder {
  std::vector<Artwork> rows;
  std::set<std::string> seen;

  void add(std::string name, Format format, int w, int h, Recipe recipe) {
    // Each name becomes a file in one directory, so a second row with the same name would
    // overwrite the first picture. The set has to store its copy before the next line moves the
    // name away. The comparison is exact: names differing in case or in one underscore are
    // separate rows.
    if (!seen.insert(name).second) throw std::logic_error("artwork named twice: " + name);
    rows.push_back({std::move(name), format, w, h, std::move(recipe)});
  }
  void gif(std::string name, int w, int h, Recipe recipe) { add(std::move(name), Format::gif, w, h, std::move(recipe)); }
  // Panel pictures share one size, 64 by 64, so their rows give just a name and a recipe.
  void panel(std::string name, Recipe recipe) { gif(std::move(name), kPanelSide, kPanelSide, std::move(recipe)); }
  void icns(std::string name, Recipe recipe) { add(std::move(name), Format::icns, kIconSide, kIconSide, std::move(recipe)); }
};

// Builds a recipe whose variant is the symbol itself. What count and label mean depends on the
// symbol: symCovers uses count to choose among five pictures, while symFormat gets its text
// through label.
Recipe sym(Symbol s, int count = 0, std::string label = {}, Rgb colour = {}) {
  Recipe r;
  r.kind = Kind::symbol;
  r.variant = s;
  r.count = count;
  r.label = std::move(label);
  r.colour = colour;
  return r;
}
// The variant is a plain int because its meaning changes with the kind: a paper shape for
// paperSheet, a fold type for fold, a number from 1 to 3 for duplex. A value meant for one kind
// makes no sense for another.
Recipe of(Kind kind, int variant = 0, int count = 0, unsigned flags = 0) {
  Recipe r;
  r.kind = kind;
  r.variant = variant;
  r.count = count;
  r.flags = flags;
  return r;
}
// Like of, but for kinds that sit at an edge or corner. The variant is fixed at 0, so the place,
// count and flags carry all the differences.
Recipe at(Kind kind, Place place, int count = 0, unsigned flags = 0) {
  Recipe r = of(kind, 0, count, flags);
  r.place = place;
  return r;
}

// The corner and edge codes of the finishing names.
const std::pair<const char*, Place> kCorners[] = {
    {"TLTR", Place::topLeft}, {"BLTL", Place::bottomLeft}, {"TRBR", Place::topRight}, {"BRBL", Place::bottomRight}};
// These codes name whole edges and are read apart from the corner codes above: TR is the top edge
// here, while TRBR is the top right corner.
const std::pair<const char*, Place> kEdges[] = {
    {"LT", Place::left}, {"TR", Place::top}, {"BL", Place::bottom}, {"RB", Place::right}};

// One set of finishing pictures at a size under a prefix: the page, the
// staples and the punched holes.
void addFinishingMarks(Builder& b, const std::string& prefix, int w, int h) {
  for (auto [code, place] : kCorners) b.gif(prefix + "1St_" + code + ".gif", w, h, at(Kind::staples, place, 1));
  for (auto [code, place] : kEdges) b.gif(prefix + "2St_" + code + ".gif", w, h, at(Kind::staples, place, 2));
  // Uses count 1 like the corner staples, but with an edge as the place, so 1St_TLTR and CtSt_LT
  // differ in position and not in number.
  for (auto [code, place] : kEdges) b.gif(prefix + "CtSt_" + code + ".gif", w, h, at(Kind::staples, place, 1));
  // The number in the name is also the count in the recipe: 3Hp_TR asks for three holes along the
  // top edge.
  for (int holes = 2; holes <= 4; ++holes)
    for (auto [code, place] : kEdges)
      b.gif(prefix + std::to_string(holes) + "Hp_" + code + ".gif", w, h, at(Kind::holes, place, holes));
}

// Adds 60 sheets from five shapes in twelve colours, two larger dialog pictures, then the
// overlays. Sheets from the loop and overlays are all 32 by 32, so that any overlay fits on any
// sheet.
void addPaper(Builder& b) {
  // The text goes into the file name and the shape into the recipe, so Envelope with Blue becomes
  // Paper_Envelope-Blue.gif.
  const std::pair<const char*, PaperShape> bases[] = {{"Plain", plainSheet},
                                                     {"Envelope", envelope},
                                                     {"FullCutTab", fullCutTab},
                                                     {"Pre-CutTab", preCutTab},
                                                     {"Reloaded", reloadedSheet}};
  const std::pair<const char*, Rgb> colours[] = {
      {"White", kWhite},          {"Blue", {150, 195, 240}},    {"Yellow", {255, 240, 120}},
      {"Green", {160, 220, 150}}, {"Pink", {250, 185, 205}},    {"Clear", {215, 235, 245}},
      {"Buff", {235, 215, 160}},  {"Goldenrod", {225, 170, 40}}, {"Red", {225, 70, 60}},
      {"Ivory", {255, 250, 220}}, {"Gray", {180, 180, 180}},    {"Orange", {250, 160, 60}}};
  for (auto [base, shape] : bases)
    for (auto [colourName, colour] : colours) {
      // A new recipe is made for every pair, so a variant changed for one colour doesn't carry
      // over to the next.
      Recipe r = of(Kind::paperSheet, shape);
      // A clear sheet is a transparency, whatever its shape.
      if (std::string(colourName) == "Clear" && shape == plainSheet) r.variant = clearSheet;
      // Paper_Plain-Clear.gif therefore has the variant clearSheet, while Paper_Envelope-Clear.gif
      // keeps envelope. Both take the colour {215, 235, 245}.
      r.colour = colour;
      b.gif(std::string("Paper_") + base + "-" + colourName + ".gif", kPaperSide, kPaperSide, r);
    }
  // The pre-cut tab dialog's picture (an underscore before the colour).
  {
    Recipe r = of(Kind::paperSheet, preCutTab);
    r.colour = kWhite;
    // The loop above has already added Paper_Pre-CutTab-White.gif at 32 by 32. This one differs by
    // the underscore and by its 64 by 64 size, and both rows are needed.
    b.gif("Paper_Pre-CutTab_White.gif", kPanelSide, kPanelSide, r);
  }
  // The ordered-stock dialog's picture: a white sheet numbered in sequence.
  {
    Recipe r = of(Kind::paperSheet, plainSheet);
    r.colour = kWhite;
    r.flags = markOrdered;
    b.gif("Paper_Setup_OrderedStock.gif", kPanelSide, kPanelSide, r);
  }

  // The flags are bits, so one overlay can combine several marks: HeavyweightGlossReloaded joins
  // three of them. The spelling of each text is part of a file name, including LablesHeavyweight,
  // so correcting it would rename the picture.
  const std::pair<const char*, unsigned> marks[] = {
      {"Recycled", markRecycled},
      {"Labels", markLabels},
      {"LablesHeavyweight", markLabels | markHeavy},
      {"HolePunched", markHoles},
      {"HolePunchedEnvelope", markHoles | markEnvelope},
      {"LightweightGloss", markGloss},
      {"LightweightGlossReloaded", markGloss | markReload},
      {"Pre-Printed", markPrePrinted},
      {"OrderedStock", markOrdered},
      {"Heavyweight", markHeavy},
      {"HeavyweightReloaded", markHeavy | markReload},
      {"HeavyweightGloss", markHeavy | markGloss},
      {"HeavyweightGlossReloaded", markHeavy | markGloss | markReload},
      {"Letterhead", markLetterhead},
      {"RoughSurface", markRough},
      {"Archival", markArchival},
  };
  for (auto [name, flags] : marks)
    b.gif(std::string("Paper_Overlay-") + name + ".gif", kPaperSide, kPaperSide, of(Kind::paperMark, 0, 0, flags));
  // Gives Custom1 to Custom7, labelled C1 to C7. The markLabel flag goes together with the label
  // text, here and in the Other picture below.
  for (int i = 1; i <= 7; ++i) {
    Recipe r = of(Kind::paperMark, 0, 0, markLabel);
    const std::string n = std::to_string(i);
    r.label = std::string("C").append(n);
    b.gif(std::string("Paper_Overlay-Custom").append(n).append(".gif"), kPaperSide, kPaperSide, r);
  }
  Recipe other = of(Kind::paperMark, 0, 0, markLabel);
  other.label = "?";
  b.gif("Paper_Overlay-Other.gif", kPaperSide, kPaperSide, other);
}

// Pages, marks, bindings and half-sheet folds are 64 by 80 so that they line up when laid over
// each other; the mimic repeats many of them at 96 by 120. Fold rows and the two combined layout
// pictures are 48 by 48.
void addFinishing(Builder& b) {
  const std::string pf = "ProductionFinishing_";
  const int w = kFinishingW, h = kFinishingH;
  b.gif(pf + "Normal.gif", w, h, of(Kind::page));
  b.gif(pf + "Slip_Sheets.gif", w, h, of(Kind::slipSheets));
  // The same page as Normal, told apart by its label alone.
  Recipe custom = of(Kind::page);
  custom.label = "ABC";
  b.gif(pf + "Custom.gif", w, h, custom);
  addFinishingMarks(b, pf, w, h);
  // Bnd and CoilPunch use the edge codes LT and RB in the same sense as kEdges, left and right.
  b.gif(pf + "Bnd_LT.gif", w, h, at(Kind::bind, Place::left));
  b.gif(pf + "Bnd_RB.gif", w, h, at(Kind::bind, Place::right));
  // Half-sheet Z-folds: the binding edge is the named one, the flap opposite.
  b.gif(pf + "ZFold_HalfSheet-LeftBind.gif", w, h, at(Kind::halfSheetZ, Place::left));
  b.gif(pf + "ZFold_HalfSheet-RightBind.gif", w, h, at(Kind::halfSheetZ, Place::right));
  b.gif(pf + "ZFold_Half_Left.gif", w, h, of(Kind::fold, zHalfLeft));
  b.gif(pf + "ZFold_Half_Right.gif", w, h, of(Kind::fold, zHalfRight));

  // Booklets.
  b.gif(pf + "Bklt_Layout.gif", w, h, of(Kind::booklet, 0, 0, bookletLayout));
  b.gif(pf + "Bklt_Fold.gif", w, h, of(Kind::booklet, 0, 0, bookletFold));
  // The capital K belongs to the file name. On a case-sensitive file system Bklt would be another
  // file, so the spelling must stay as it is.
  b.gif(pf + "BKlt_Fold&Stple.gif", w, h, of(Kind::booklet, 0, 0, bookletFold | bookletStaple));
  b.gif(pf + "Bklt_Fold_Layout.gif", kFoldSide, kFoldSide, of(Kind::booklet, 0, 0, bookletLayout | bookletFold));
  b.gif(pf + "Bklt_Fold&Stpl_Layout.gif", kFoldSide, kFoldSide,
        of(Kind::booklet, 0, 0, bookletLayout | bookletFold | bookletStaple));

  // Folds: the fold dialog's rows and the finishing picture.
  const int fs = kFoldSide;
  // The inside and outside pictures of a fold share a variant and differ in count, 1 against 2.
  // The plain C_Fold and Z_Fold pictures leave count at 0.
  b.gif(pf + "BiFold_Inside.gif", fs, fs, of(Kind::fold, biFold, 1));
  b.gif(pf + "BiFold_Outside.gif", fs, fs, of(Kind::fold, biFold, 2));
  b.gif(pf + "CTri-Fold_Inside.gif", fs, fs, of(Kind::fold, cTriFold, 1));
  b.gif(pf + "CTri-Fold_Outside.gif", fs, fs, of(Kind::fold, cTriFold, 2));
  b.gif(pf + "ZFold_Inside.gif", fs, fs, of(Kind::fold, zTriFold, 1));
  b.gif(pf + "ZFold_Outside.gif", fs, fs, of(Kind::fold, zTriFold, 2));
  b.gif(pf + "C_Fold.gif", fs, fs, of(Kind::fold, cTriFold));
  b.gif(pf + "Z_Fold.gif", fs, fs, of(Kind::fold, zTriFold));
  // The two fold pictures the finishing table names without the prefix.
  b.gif("C_Fold.gif", fs, fs, of(Kind::fold, cTriFold));
  // Repeats the recipe of the prefixed Z_Fold picture. The full names differ, so the check in add
  // accepts both; a change to one recipe should be made to the other as well.
  b.gif("Z_Fold.gif", fs, fs, of(Kind::fold, zTriFold));
  b.gif("SquareFoldFinisher.gif", fs, fs, sym(symSquareFold));
  b.gif("TrimOuterEdgeFinisher.gif", fs, fs, sym(symTrim));

  // The multiple-finishing mimic: a larger page and its marks.
  const std::string mm = pf + "MultiFin_Mimic_";
  b.gif(mm + "Paper.gif", kMimicW, kMimicH, of(Kind::page));
  b.gif(mm + "ZFoldHalfSheet-LeftBind.gif", kMimicW, kMimicH, at(Kind::halfSheetZ, Place::left));
  b.gif(mm + "ZFoldHalfSheet-RightBind.gif", kMimicW, kMimicH, at(Kind::halfSheetZ, Place::right));
  // The second use of the shared marks, now at one and a half times the size, with names such as
  // ProductionFinishing_MultiFin_Mimic_2Hp_LT.gif.
  addFinishingMarks(b, mm, kMimicW, kMimicH);

  // The coil-punch dialog: the page and the coil along either edge.
  b.gif("image.gif", w, h, of(Kind::page));
  // The coil has the same 64 by 80 size as image.gif above, so the two line up when one is laid
  // over the other.
  b.gif("CoilPunch_LT.gif", w, h, at(Kind::coil, Place::left));
  b.gif("CoilPunch_RB.gif", w, h, at(Kind::coil, Place::right));

  // Office finishing (the panel's staple and punch icons).
  // On the panel these stand alone: the page is drawn beneath the marks.
  b.panel("OfficeFinishing_None.gif", of(Kind::page));
  b.panel("OfficeFinishing_1St.gif", at(Kind::staples, Place::topLeft, 1, markWithPage));
  b.panel("OfficeFinishing_2St.gif", at(Kind::staples, Place::left, 2, markWithPage));
  // Takes the left edge with a count of 4. No finishing mark above has four staples, so this count
  // occurs just here.
  b.panel("OfficeFinishing_4St.gif", at(Kind::staples, Place::left, 4, markWithPage));
  b.panel("OfficeFinishing_2Hp.gif", at(Kind::holes, Place::left, 2, markWithPage));
  b.panel("OfficeFinishing_3Hp.gif", at(Kind::holes, Place::left, 3, markWithPage));
  b.panel("OfficeFinishing_4Hp.gif", at(Kind::holes, Place::left, 4, markWithPage));

  // Booklet creation dialog.
  const std::pair<const char*, unsigned> booklets[] = {
      {"None", 0},
      {"Fold", bookletFold},
      {"Fold-Staple", bookletFold | bookletStaple},
      {"Booklet", bookletLayout},
      {"Booklet-Outlines", bookletLayout | bookletOutlines},
      {"Booklet-Fold", bookletLayout | bookletFold},
      {"Booklet-Fold-Outlines", bookletLayout | bookletFold | bookletOutlines},
      {"Booklet-Fold-Staple", bookletLayout | bookletFold | bookletStaple},
      {"Booklet-Fold-Staple-Outlines", bookletLayout | bookletFold | bookletStaple | bookletOutlines},
  };
  // Nine pictures, one per row. None passes no flags but is still drawn as the booklet kind, at
  // the same 96 by 72 size, so the preview doesn't change size between choices.
  for (auto [name, flags] : booklets)
    b.gif(std::string("BookletCreation_") + name + ".gif", kBookletW, kBookletH, of(Kind::booklet, 0, 0, flags));
}

void addPanels(Builder& b) {
  // Job types and saved-job formats.
  b.panel("JobType_NormalPrint.gif", sym(symPrinter));
  b.panel("JobType_HoldJob.gif", sym(symHold));
  b.panel("JobType_SavedJob.gif", sym(symSaved));
  b.panel("JobType_Fax.gif", sym(symFax));
  b.panel("JobType_SecurePrint.gif", sym(symSecure));
  b.panel("JobType_DelayPrint.gif", sym(symDelay));
  b.panel("JobType_SampleSet.gif", sym(symSample));
  b.panel("JobType_BackgroundForm.gif", sym(symForm));
  // One text serves as both the file name part and the label, so a new format needs just another
  // entry in the list.
  for (const char* format : {"TIFF", "MTIFF", "PDF", "FRF", "FRFDRI"})
    b.panel(std::string("JobType_JobFormat_") + format + ".gif", sym(symFormat, 0, format));

  b.panel("2SidedPrinting_1Sided.gif", of(Kind::duplex, 1));
  // The variant numbers the pictures and is not a count of sides: the flipped two-sided one is 3.
  b.panel("2SidedPrinting_2Sided.gif", of(Kind::duplex, 2));
  b.panel("2SidedPrinting_2SidedFlip.gif", of(Kind::duplex, 3));
  b.panel("2SidedPrinting_PrnDef.gif", sym(symPrinterDefault));
  b.panel("OutputColor_Color.gif", sym(symColourPage));
  b.panel("OutputColor_BlackandWhite.gif", sym(symGrayPage));
  b.panel("OutputColor_PrnDef.gif", sym(symPrinterDefault));
  b.panel("OffsetSubset_NoOffset.gif", of(Kind::offsetStack, 0));
  b.panel("OffsetSubset_OffsetSets.gif", of(Kind::offsetStack, 1));
  b.panel("OffsetSubset_OffsetSubset.gif", of(Kind::offsetStack, 2));
  // The variants run from 0 to 3, and the 3 for both equals the 1 for sets plus the 2 for subsets.
  b.panel("OffsetSubset_OffsetBoth.gif", of(Kind::offsetStack, 3));

  // Image options.
  b.panel("ImageOptions_Color.gif", sym(symColourPage));
  // The count rises 3, 5, 7 along with the labels 600, 1200 and 1800. It isn't computed from the
  // label, so a new resolution needs both values.
  b.panel("ImageOptions_Resolution_600.gif", sym(symResolution, 3, "600"));
  b.panel("ImageOptions_Resolution_1200.gif", sym(symResolution, 5, "1200"));
  b.panel("ImageOptions_Resolution_1800.gif", sym(symResolution, 7, "1800"));
  b.panel("ImageOptions_AntiAliasing_PrnDef.gif", sym(symPrinterDefault));
  b.panel("ImageOptions_Halftone.gif", sym(symHalftone));
  b.panel("ImageOptions_Halftone_PrnDef.gif", sym(symPrinterDefault));
  // The count selects the state of the letter: 0 for off, 1 for mirror and 2 for on. The order
  // follows these numbers, not the usual off and on.
  b.panel("ImageOptions_InvertImage_Off.gif", sym(symLetter, 0));
  b.panel("ImageOptions_InvertImage_Mirror.gif", sym(symLetter, 1));
  b.panel("ImageOptions_InvertImage_On.gif", sym(symLetter, 2));
  b.panel("ImageOptions_ImageShift.gif", sym(symImageShift));
  b.panel("ImageOptions_ImageShift_Value_X.gif", sym(symArrowX));
  b.panel("ImageOptions_ImageShift_Value_Y.gif", sym(symArrowY));

  // Highlight colour previews.
  const std::string hc = "ImageOptions_HighlightColor_";
  b.panel(hc + "ImgType_Images.gif", sym(symImgType, 1));
  b.panel(hc + "ImgType_Text&Graphics.gif", sym(symImgType, 2));
  b.panel(hc + "ImgType_AllColors.gif", sym(symImgType, 3));
  b.panel(hc + "ImgType_Auto.gif", sym(symImgType, 4, "Auto"));
  b.panel(hc + "ImgType_PrnDef.gif", sym(symPrinterDefault));
  const std::pair<const char*, Rgb> inks[] = {
      {"Red", {220, 30, 30}},     {"Green", {30, 160, 60}},   {"Blue", {30, 70, 200}},     {"Cyan", {0, 170, 225}},
      {"Magenta", {215, 0, 140}}, {"Yellow", {250, 215, 0}},  {"Cardinal", {196, 30, 58}}, {"Royal", {65, 105, 225}},
      {"Black", {25, 25, 25}},    {"Ruby", {155, 17, 60}},    {"Violet", {130, 60, 180}},  {"Brown", {130, 80, 40}},
  };
  // Each role adds twelve inks and three special choices, 30 pictures in all. The role text goes
  // into the file name, which keeps the two groups apart in the check for repeated names.
  for (const char* role : {"DocColor_", "PrintedColor_"}) {
    // The comparison goes through std::string because role is a char pointer; comparing it with
    // the literal directly would compare addresses.
    const bool doc = std::string(role) == "DocColor_";
    for (auto [name, colour] : inks)
      b.panel(hc + role + name + ".gif", sym(doc ? symSwatchDoc : symSwatchPrinted, 0, {}, colour));
    // These three drawings are the same for both roles, and only their names differ.
    b.panel(hc + role + "Custom.gif", sym(symRainbow));
    b.panel(hc + role + "UseLoaded.gif", sym(symCartridge));
    b.panel(hc + role + "PrnDef.gif", sym(symPrinterDefault));
  }
  b.panel(hc + "Mismatch_UseLoaded.gif", sym(symCartridge));
  b.panel(hc + "Mismatch_CancelJob.gif", sym(symCross));
  b.panel(hc + "Mismatch_HoldJob.gif", sym(symHold));
  b.panel(hc + "Mismatch_PrnDef.gif", sym(symPrinterDefault));

  // Special pages.
  const char* covers[] = {"None", "FrontOnly", "BackOnly", "Same", "Different"};
  // The position in the list is also the count in the recipe: Same is entry 3 and asks for count
  // 3. Reordering the names would pair them with the wrong drawings. The loop's limit of 5 has to
  // match the list's length.
  for (int i = 0; i < 5; ++i) b.panel(std::string("SpclPgs_CoversOptions_") + covers[i] + ".gif", sym(symCovers, i));
  const char* sides[] = {"Blank", "FrontSide", "BackSide", "BothSides"};
  // Works by position as well, so BackSide is count 2, with 4 as the limit to keep in step.
  for (int i = 0; i < 4; ++i) b.panel(std::string("SpclPgs_CoversPrinting-") + sides[i] + ".gif", sym(symCoverSides, i));
  b.panel("SpclPgs_InsertsOptions-BeforePage1.gif", sym(symInserts, 0));
  b.panel("SpclPgs_InsertsOptions-AfterPage(s).gif", sym(symInserts, 1));

  b.panel("JobNotes_BannerMessage.gif", sym(symBanner));
  b.panel("JobNotes_SpecialInstructions.gif", sym(symNote));
}

// Mixes the three formats. Rows in PNG call add directly, since the builder has no shorthand for
// that format, and so state their size in full.
void addButtonsAndBrand(Builder& b) {
  b.add("ButtonGraphic_MacUp.png", Format::png, kButtonSide, kButtonSide, sym(symArrowUp));
  b.add("ButtonGraphic_MacDown.png", Format::png, kButtonSide, kButtonSide, sym(symArrowDown));
  b.gif("ButtonGraphic_Refresh.gif", kButtonSide, kButtonSide, sym(symRefresh));
  // Each icns row yields a single file holding the 16, 32 and 128 pixel members, so a symbol has
  // to stay legible at 16 pixels.
  b.icns("ButtonGraphic_AddCovers.icns", sym(symAddCovers));
  b.icns("ButtonGraphic_AddInserts.icns", sym(symAddInserts));
  b.icns("ButtonGraphic_AddExceptions.icns", sym(symAddExceptions));
  b.icns("ButtonGraphic_Edit.icns", sym(symEdit));
  b.icns("ButtonGraphic_Delete.icns", sym(symDelete));
  b.icns("ButtonGraphic_DeleteAll.icns", sym(symDeleteAll));
  b.icns("ButtonGraphic_Undo.icns", sym(symUndo));
  b.icns("ButtonGraphic_Move_Up.icns", sym(symMoveUp));
  b.icns("ButtonGraphic_Move_Down.icns", sym(symMoveDown));
  b.icns("NamedPaper_Unsupported.icns", sym(symUnsupported));
  b.icns("NamedPaper_InUse.icns", sym(symInUse));
  b.icns("NamedPaper_Info.icns", sym(symInfo));
  // Rows without a status keep their icon column empty.
  b.icns("NamedPaper_Blank.icns", of(Kind::blank));

  // The About dialog's whole window: the brand band on top, the dark field
  // below carries the dialog's white texts.
  b.add("Brand_About.png", Format::png, 400, 300, sym(symBrand, 0, "Orvel"));
  b.add("PadPrint_Logo.png", Format::png, 96, 64, sym(symPadLogo));
  b.gif("Mimic_TQ_Lumora_4255_4280 HC Standard.gif", 160, 96, sym(symDevice));
  // The label is all that separates this recipe from the standard device above. The first name has
  // a space before HC where this one has an underscore, and both are kept as written.
  b.gif("Mimic_TQ_Lumora_4255_4280_HC Standard+KNQ.gif", 160, 96, sym(symDevice, 0, "KNQ"));
  b.gif("Mimic_TQ_Lumora_4255_4280_HC Standard+WBL.gif", 160, 96, sym(symDevice, 0, "WBL"));
}

// One builder serves all four groups, so a name repeated across groups is caught too. The order of
// the calls is the order of the rows, and writeAll writes the files in that order.
std::vector<Artwork> build() {
  Builder b;
  addPaper(b);
  addFinishing(b);
  addPanels(b);
  addButtonsAndBrand(b);
  // The rows are a member of b, which a plain return would copy; the move hands them over and
  // leaves the set of names to die with the builder.
  return std::move(b.rows);
}

}  // namespace

// The rows are built on the first call and then shared, so the reference stays valid until the
// program ends. A repeated name surfaces here as a std::logic_error from that first call, and a
// later call would then try to build again.
const std::vector<Artwork>& table() {
  static const std::vector<Artwork> rows = build();
  return rows;
}

}  // namespace artwork
