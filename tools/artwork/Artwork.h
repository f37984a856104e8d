// The bundle's artwork: a table of every picture the product draws, each
// with its file name, format, size and the recipe it is drawn from, and the
// code that draws and encodes them.
//
// The pictures are simple vector drawings (cairo) so that a person can tell
// what each one shows: pages with staples where the name says, papers in
// their colour, fold profiles, job-type symbols. Pictures that are drawn over
// another one (staples, holes and binding over a page, marks over a paper)
// have a transparent background and use exactly the page or paper geometry of
// the picture beneath them, which has the same size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace artwork {

enum class Format { gif, png, icns };

// Where on a portrait page a finishing mark sits: a corner or an edge.
enum class Place { none, topLeft, topRight, bottomLeft, bottomRight, left, top, right, bottom };

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// What a recipe draws. Parameters are read from the other fields of the
// recipe as each kind's comment says.
enum class Kind {
  blank,          // nothing: a fully transparent picture
  paperSheet,     // a stock icon base: shape by variant (PaperShape), colour
  paperMark,      // a stock icon overlay: flags (PaperMark), label
  page,           // a plain portrait page with lines of text; a label in a badge when it has one
  staples,        // overlay: count staples at place (a corner takes one); flags markWithPage
  holes,          // overlay: count punched holes along the edge place; flags markWithPage
  bind,           // overlay: a bound spine along the edge place
  coil,           // overlay: a coil binding along the edge place
  halfSheetZ,     // a page whose Z-folded flap lies opposite the edge place
  fold,           // a sheet's fold lines and side profile: variant (FoldShape), count 1 printed inside, 2 outside
  booklet,        // a 2-up booklet sheet: flags (BookletFlags)
  slipSheets,     // a stack of pages with coloured slip sheets
  offsetStack,    // output stacks: variant 0 straight, 1 sets offset, 2 subsets offset, 3 both
  duplex,         // variant 1 one-sided, 2 two-sided (long edge), 3 two-sided flipped (short edge)
  symbol,         // a symbol by variant (Symbol), with colour and label where it uses them
};

// Finishing marks that stand alone draw their page beneath them.
constexpr unsigned markWithPage = 1u << 0;

enum PaperShape { plainSheet, envelope, fullCutTab, preCutTab, reloadedSheet, clearSheet };

enum PaperMark : unsigned {
  markHeavy = 1u << 0,      // a heavy border
  markGloss = 1u << 1,      // gloss streaks
  markReload = 1u << 2,     // the reload arrow
  markLabels = 1u << 3,     // a sheet of labels
  markHoles = 1u << 4,      // punched holes on the sheet's left edge
  markEnvelope = 1u << 5,   // marks placed on the envelope's shape
  markRecycled = 1u << 6,   // the recycling arrows
  markPrePrinted = 1u << 7, // a printed form
  markOrdered = 1u << 8,    // sequence numbers
  markLetterhead = 1u << 9, // a letterhead band
  markRough = 1u << 10,     // a rough texture
  markArchival = 1u << 11,  // an archival seal
  markLabel = 1u << 12,     // the recipe's label in a badge
};

enum FoldShape { biFold, cTriFold, zTriFold, zHalfLeft, zHalfRight };

enum BookletFlags : unsigned {
  bookletLayout = 1u << 0,   // two pages imposed side by side
  bookletFold = 1u << 1,     // folded at the centre
  bookletStaple = 1u << 2,   // stapled on the fold
  bookletOutlines = 1u << 3, // each page's outline drawn
};

enum Symbol {
  symPrinter,        // a printer: label under it
  symPrinterDefault, // a printer with "Default": the printer's own setting
  symHold,           // a page with a pause sign
  symSaved,          // a page going into a folder
  symFax,            // a fax machine
  symSecure,         // a padlock
  symDelay,          // a clock
  symSample,         // a stack with one sample set lifted
  symForm,           // a form behind the page
  symFormat,         // a document labelled with its format
  symColourPage,     // a page of colour circles
  symGrayPage,       // a page of gray circles
  symHalftone,       // a halftone dot gradient
  symResolution,     // a dot grid of count dots a side, labelled
  symLetter,         // the letter R, count 1 mirrored
  symImageShift,     // a page whose image is shifted
  symArrowX,         // a horizontal double arrow
  symArrowY,         // a vertical double arrow
  symSwatchDoc,      // a document with a highlight in colour
  symSwatchPrinted,  // a printed page in colour
  symRainbow,        // a custom colour: colour bands
  symCartridge,      // a toner cartridge (the colour loaded)
  symCross,          // a red cross: cancel
  symCheck,          // a green tick
  symImgType,        // what is highlighted: count 1 images, 2 text and graphics, 3 all, 4 auto
  symBanner,         // a banner page
  symNote,           // a note with lines and a pencil
  symCovers,         // a book, count: 0 no covers, 1 front, 2 back, 3 same, 4 different
  symCoverSides,     // a cover sheet, count: 0 blank, 1 front printed, 2 back, 3 both
  symInserts,        // a stack with an insert, count 0 before page 1, 1 after pages
  symSquareFold,     // a booklet with a squared spine
  symTrim,           // a booklet trimmed at its outer edge
  symRefresh,        // a circular arrow
  symArrowUp,        // a triangle pointing up
  symArrowDown,      // a triangle pointing down
  symAddCovers,      // a cover with a plus badge
  symAddInserts,     // an insert with a plus badge
  symAddExceptions,  // an exception page with a plus badge
  symEdit,           // a pencil over a page
  symDelete,         // a page with a red cross
  symDeleteAll,      // a stack with a red cross
  symUndo,           // a curved arrow back
  symMoveUp,         // a list row moving up
  symMoveDown,       // a list row moving down
  symUnsupported,    // a warning triangle
  symInUse,          // a paper with a green tick
  symInfo,           // an information "i"
  symBrand,          // the brand banner
  symPadLogo,        // a pad of sheets glued at the top
  symDevice,         // the printer, label: the finisher attached
};

struct Recipe {
  Kind kind = Kind::blank;
  int variant = 0;
  Place place = Place::none;
  int count = 0;
  Rgb colour{};
  unsigned flags = 0;
  std::string label;
};

struct Artwork {
  std::string name;  // the exact file name in the bundle's Resources
  Format format = Format::gif;
  int width = 0;     // icon families: the largest member's side
  int height = 0;
  Recipe recipe;
};

// Every picture of the bundle, in a fixed order; names are unique.
const std::vector<Artwork>& table();

// The picture's pixels at width x height: straight 0xAARRGGBB, rows top to
// bottom.
std::vector<uint32_t> render(const Artwork& art, int width, int height);

// The file's bytes, encoded in the picture's format. Icon families carry a
// 16, a 32 and a 128 pixel member.
std::vector<uint8_t> encode(const Artwork& art);

// Writes every picture into dir (which is created); each file is written
// under a temporary name and renamed, so a reader never sees half a file.
// false with a message when anything cannot be written.
bool writeAll(const std::string& dir, std::string& error);

}  // namespace artwork
