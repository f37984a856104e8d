// The JOTIC emitters: the exact text of each element (tabs, line feeds, the
// blank of the adjustment tags, the run-together destination line), the
// code tables, and the escaping of strings taken from the ticket.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jotic/JoticEmit.h"
#include "jotic/JoticTestSupport.h"

namespace {

using jotictest::kCapture;
using jotictest::take;

// A document around job-template members, for validation.
std::string document(const std::string& members) {
  // All emitters write to the same capture, and take() hands over its text and empties it. A
  // caller must therefore take its own output before calling this helper, or that output would end
  // up in front of the header.
  WriteJoticHeader(&kCapture, 5);
  WriteJoticJobAttribStart(&kCapture);
  // The opening lines are taken before the members are appended, and the closing lines are
  // captured separately, which puts the members between the start and end of the job template.
  std::string text = take() + members;
  WriteJoticJobAttribEnd(&kCapture);
  WriteJoticTrailer(&kCapture);
  return text + take();
}

TEST(JoticFrame, HeaderTrailerAndTemplateLines) {
  // The version number becomes the last digit of the DTD name: 5 gives v02025 and, further down, 0
  // gives v02020.
  WriteJoticHeader(&kCapture, 5);
  EXPECT_EQ(take(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE jotic SYSTEM \"jotic-v02025.dtd\">\n"
            "<jotic version=\"1.0\" xml:lang=\"en-US\" cpss-version=\"2.01\">\n");
  WriteJoticHeader(&kCapture, 0);
  EXPECT_NE(take().find("\"jotic-v02020.dtd\""), std::string::npos);
  // Values on either side of the two tested above leave out the DOCTYPE line altogether, while the
  // root element stays the same.
  for (int version : {6, -1}) {
    WriteJoticHeader(&kCapture, version);
    EXPECT_EQ(take(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<jotic version=\"1.0\" xml:lang=\"en-US\" cpss-version=\"2.01\">\n")
        << version;
  }
  WriteJoticJobAttribStart(&kCapture);
  WriteJoticJobAttribEnd(&kCapture);
  WriteJoticTrailer(&kCapture);
  // The closing root tag ends without a line feed, so the comparison fails if one is added.
  EXPECT_EQ(take(), "\t<job-template-attributes>\n\t</job-template-attributes>\n</jotic>");
}

TEST(JoticFrame, OperationAttributes) {
  // With 0 as second argument the whole operation block is written, its start and end lines
  // included.
  WriteJoticOpAttrib(&kCapture, 0, "Report", "ann");
  EXPECT_EQ(take(),
            "\t<jotic-operation-attributes>\n"
            "\t\t<job-name syntax=\"name\" xml:space=\"preserve\">Report</job-name>\n"
            "\t\t<requesting-user-name syntax=\"name\" xml:space=\"preserve\">ann</requesting-user-name>\n"
            "\t\t<document-format syntax=\"mimeMediaType\">application/postscript</document-format>\n"
            "\t</jotic-operation-attributes>\n");
  // With 1 only the recipient line is written: the same user name appears under another element,
  // and the job name and the enclosing block are left out.
  WriteJoticOpAttrib(&kCapture, 1, "Report", "ann");
  EXPECT_EQ(take(), "\t\t<job-recipient-name syntax=\"name\" xml:space=\"preserve\">ann</job-recipient-name>\n");
}

// Every command code, with values that have a text, values that fall to
// the "other" text and values that write nothing.
TEST(JoticCommands, EveryCode) {
  struct Case {
    // The code picks the element and the value picks its text, except for plain integers such as
    // copies, where the value is written as it is.
    int32_t code, value;
    std::string text;
  };
  // Unmatched values behave differently per code. Sides 3 writes nothing, orientation 7 falls back
  // to 3, and job offset 9 still writes the start and end of its set with no value inside.
  // Orientation codes are shifted by three, so 1 gives 4 and 3 gives 6. Codes 16 and 21 carry a
  // blank before the equals sign, which is part of the expected text. Codes 31 and -1 have no
  // element.
  const std::vector<Case> cases = {
      {0, 3, "\t\t<copies syntax=\"integer\">3</copies>\n"},
      {1, 1, "\t\t<sheet-collate syntax=\"keyword\">collated</sheet-collate>\n"},
      {1, 0, "\t\t<sheet-collate syntax=\"keyword\">uncollated</sheet-collate>\n"},
      {2, 0, "\t\t<sides syntax=\"keyword\">one-sided</sides>\n"},
      {2, 1, "\t\t<sides syntax=\"keyword\">two-sided-long-edge</sides>\n"},
      {2, 2, "\t\t<sides syntax=\"keyword\">two-sided-short-edge</sides>\n"},
      {2, 3, ""},
      {3, 1, "\t\t<orientation-requested syntax=\"enum\">4</orientation-requested>\n"},
      {3, 3, "\t\t<orientation-requested syntax=\"enum\">6</orientation-requested>\n"},
      {3, 7, "\t\t<orientation-requested syntax=\"enum\">3</orientation-requested>\n"},
      {4, 0, "\t\t<output-bin syntax=\"keyword\">automatic</output-bin>\n"},
      {4, 9, "\t\t<output-bin syntax=\"keyword\">top</output-bin>\n"},
      {4, 12, "\t\t<output-bin syntax=\"keyword\">tray-2</output-bin>\n"},
      {4, 13, ""},
      {5, -4, "\t\t<adjust-bw-darkness-value syntax=\"integer\">-4</adjust-bw-darkness-value>\n"},
      {6, 0, "\t\t<toner-saver syntax=\"keyword\">none</toner-saver>\n"},
      {6, 2, ""},
      {7, 0, "\t\t<job-offset syntax=\"1setOf\">\n\t\t\t<value syntax=\"keyword\">none</value>\n\t\t</job-offset>\n"},
      {7, 3,
       "\t\t<job-offset syntax=\"1setOf\">\n\t\t\t<value syntax=\"keyword\">offset-set</value>\n"
       "\t\t\t<value syntax=\"keyword\">offset-subset</value>\n\t\t</job-offset>\n"},
      {7, 9, "\t\t<job-offset syntax=\"1setOf\">\n\t\t</job-offset>\n"},
      {8, 5, "\t\t<pages-per-subset syntax=\"1setOf\">\n\t\t\t<value syntax=\"integer\">5</value>\n\t\t</pages-per-subset>\n"},
      {9, 3, "\t\t<adjust-bw-darkness-mode syntax=\"keyword\">lumora280-adjustable</adjust-bw-darkness-mode>\n"},
      {9, 1, ""},
      {10, 0, "\t\t<page-rotation syntax=\"keyword\">rotate-180</page-rotation>\n"},
      {10, 1, "\t\t<page-rotation syntax=\"keyword\">rotate-0</page-rotation>\n"},
      {11, 42,
       "\t\t<separator-sheets syntax=\"collection\">\n"
       "\t\t\t<separator-sheets-type syntax=\"keyword\">slip-sheets</separator-sheets-type>\n"
       "\t\t</separator-sheets>\n"},
      {12, 1, "\t\t<opi-image-insertion syntax=\"keyword\">do-not-insert</opi-image-insertion>\n"},
      {13, 2, "\t\t<opi-image-pre-scan syntax=\"keyword\">pre-scan-and-gather</opi-image-pre-scan>\n"},
      {14, 2, "\t\t<anti-aliasing syntax=\"keyword\">standard</anti-aliasing>\n"},
      {14, 0, ""},
      {15, 1, ""},
      {16, -20, "\t\t<adjust-lightness syntax =\"integer\">-20</adjust-lightness>\n"},
      {21, 5, "\t\t<adjust-yellow-blue syntax =\"integer\">5</adjust-yellow-blue>\n"},
      {22, 2, "\t\t<trapping syntax=\"keyword\">off</trapping>\n"},
      {23, 4, "\t\t<trap-width-fast syntax=\"integer\">4</trap-width-fast>\n"},
      {24, 6, "\t\t<trap-width-slow syntax=\"integer\">6</trap-width-slow>\n"},
      {25, 1, "\t\t<black-overprint syntax=\"keyword\">black-overprint-on</black-overprint>\n"},
      {26, 4, "\t\t<rendering-intent-images syntax=\"keyword\">perceptual</rendering-intent-images>\n"},
      {28, 6, "\t\t<rendering-intent-graphics syntax=\"keyword\">automatic</rendering-intent-graphics>\n"},
      {27, 7, ""},
      {29, 5, "\t\t<page-delivery syntax=\"keyword\">reverse-order-face-down</page-delivery>\n"},
      {29, 1, ""},
      {30, 1, "\t\t<color-effects-type syntax=\"keyword\">monochrome-grayscale</color-effects-type>\n"},
      {31, 1, ""},
      {-1, 1, ""},
  };
  for (const Case& c : cases) {
    WriteJoticCommands(&kCapture, c.code, c.value);
    std::string text = take();
    EXPECT_EQ(text, c.text) << "code " << c.code << " value " << c.value;
    // Validation also runs for the cases that write nothing, where the document is just the empty
    // frame.
    EXPECT_EQ(jotictest::validate(document(text)), "") << "code " << c.code;
  }
}

TEST(JoticCommands, Halftones) {
  // Several values may share a keyword, as 1 and 16 do. The numbers do not follow the line
  // frequency, so each pair has to be listed.
  const std::vector<std::pair<int32_t, const char*>> keywords = {
      {1, "85-lpi"},  {16, "85-lpi"},  {30, "125-lpi"}, {14, "stochastic"}, {29, "42-lpi"},
      {32, "54-lpi"}, {47, "134-lpi-dark"}, {51, "150-lpi"}};
  for (auto [value, keyword] : keywords) {
    WriteJoticHalfTone(&kCapture, value);
    // Copied into a std::string because a literal cannot be joined to a plain char pointer with
    // the plus sign.
    std::string k = keyword;
    // One value sets graphics, images and text alike, in this order.
    EXPECT_EQ(take(), "\t\t<halftone-graphics syntax=\"keyword\">" + k + "</halftone-graphics>\n"
                      "\t\t<halftone-images syntax=\"keyword\">" + k + "</halftone-images>\n"
                      "\t\t<halftone-text syntax=\"keyword\">" + k + "</halftone-text>\n")
        << value;
  }
  // 48 to 50 are a gap between two values that do have a keyword, 47 and 51; the others lie
  // outside the table or are unset.
  for (int32_t value : {0, 48, 49, 50, 52, -3, kJoticUnset}) {
    WriteJoticHalfTone(&kCapture, value);
    EXPECT_EQ(take(), "") << value;
  }
}

// ---- Media ------------------------------------------------------------------------------

TEST(JoticMedia, SourceAndMediaKey) {
  _MEDIADATA source;
  // A source of 0 is a real choice, not an empty field. It replaces the whole media collection, so
  // the weight set next to it must not show up.
  source.nSource = 0;
  source.nWeight = 90;
  WriteJoticMedia(&kCapture, &source);
  EXPECT_EQ(take(), "\t\t<media syntax=\"keyword\">post-fuser-inserter</media>\n");
  _MEDIADATA key;
  // The text is handed over already escaped. The emitter copies it unchanged, so the entity
  // appears once in the output and is not escaped a second time; callers have to escape before
  // they fill the record.
  key.szMediaKey = "Heavy &amp; bright";
  // The media key also stands alone: the weight is set only to show that it is dropped.
  key.nWeight = 90;
  WriteJoticMedia(&kCapture, &key);
  EXPECT_EQ(take(),
            "\t\t<media-col syntax=\"collection\">\n"
            "\t\t\t<media-key syntax=\"name\" xml:space=\"preserve\">Heavy &amp; bright</media-key>\n"
            "\t\t</media-col>\n");
}

TEST(JoticMedia, EveryMemberInOrder) {
  _MEDIADATA m;
  // Type 9 takes its text from the custom name, and color 12 below does the same, so both elements
  // are written with the name syntax instead of keyword.
  m.nMediaType = 9;
  m.szCustomTypeName = "ordered";
  m.nOrderCount = 5;
  m.nWeight = 120;
  m.szDescription = "Blue card";
  m.nHoleCount = 3;
  m.nMediaColor = 12;
  m.szCustomColorName = "teal";
  // Both dimensions are needed for a media-size; the case with a single dimension in the next test
  // writes none.
  m.nXDimension = 21000;
  m.nYDimension = 29700;
  // Two coated sides means the front only here: the coating goes to the front line and the back
  // line says none.
  m.nSidesCoated = 2;
  m.nCoatingType = 4;
  m.nTooth = 2;
  m.nGrain = 1;
  WriteJoticMedia(&kCapture, &m);
  std::string text = take();
  EXPECT_EQ(text,
            "\t\t<media-col syntax=\"collection\">\n"
            "\t\t\t<media-type syntax=\"name\" xml:space=\"preserve\">ordered</media-type>\n"
            "\t\t\t<media-order-count syntax=\"integer\">5</media-order-count>\n"
            "\t\t\t<media-weight-metric syntax=\"integer\">120</media-weight-metric>\n"
            "\t\t\t<media-description syntax=\"name\" xml:space=\"preserve\">Blue card</media-description>\n"
            "\t\t\t<media-hole-count syntax=\"integer\">3</media-hole-count>\n"
            "\t\t\t<media-color syntax=\"name\" xml:space=\"preserve\">teal</media-color>\n"
            "\t\t\t<media-size syntax=\"collection\">\n"
            "\t\t\t\t<x-dimension syntax=\"integer\">21000</x-dimension>\n"
            "\t\t\t\t<y-dimension syntax=\"integer\">29700</y-dimension>\n"
            "\t\t\t</media-size>\n"
            "\t\t\t<media-front-coating syntax=\"keyword\">satin</media-front-coating>\n"
            "\t\t\t<media-back-coating syntax=\"keyword\">none</media-back-coating>\n"
            "\t\t\t<media-tooth syntax=\"keyword\">medium</media-tooth>\n"
            "\t\t\t<media-grain syntax=\"keyword\">y-grain</media-grain>\n"
            "\t\t</media-col>\n");
  // The exact text fixes the order of the members, and the grammar check confirms that this order
  // and these values are accepted.
  EXPECT_EQ(jotictest::validate(document(text)), "");
}

// One media member by the record's fields: types, colours, coatings.
TEST(JoticMedia, TypeColourAndCoatingTables) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*set)(_MEDIADATA&);
    std::string members;  // between the collection's start and end lines
  };
  // The media type decides which element appears: 6 writes the pre-printed kind and 7 the recycled
  // one in place of media-type, and 13 writes neither. An order count is kept for tabs, type 3,
  // but dropped for types 0 and 13. For coatings, sides value 1 means none, 3 both and 4 the back
  // only. Coating 9 has no keyword, so the front line disappears while the back line still says
  // none.
  const std::vector<Case> cases = {
      {"stationery", [](_MEDIADATA& m) { m.nMediaType = 0; },
       "\t\t\t<media-type syntax=\"keyword\">stationery</media-type>\n"},
      {"bond", [](_MEDIADATA& m) { m.nMediaType = 12; }, "\t\t\t<media-type syntax=\"keyword\">bond</media-type>\n"},
      {"letter-head", [](_MEDIADATA& m) { m.nMediaType = 6; m.nPrePrinted = 2; },
       "\t\t\t<media-pre-printed syntax=\"keyword\">letter-head</media-pre-printed>\n"},
      {"pre-printed out of range", [](_MEDIADATA& m) { m.nMediaType = 6; m.nPrePrinted = 5; }, ""},
      {"recycled", [](_MEDIADATA& m) { m.nMediaType = 7; },
       "\t\t\t<media-recycled syntax=\"keyword\">standard</media-recycled>\n"},
      {"type 13", [](_MEDIADATA& m) { m.nMediaType = 13; m.nOrderCount = 4; }, ""},
      {"order count on stationery", [](_MEDIADATA& m) { m.nMediaType = 0; m.nOrderCount = 4; },
       "\t\t\t<media-type syntax=\"keyword\">stationery</media-type>\n"},
      {"order count on tabs", [](_MEDIADATA& m) { m.nMediaType = 3; m.nOrderCount = 4; },
       "\t\t\t<media-type syntax=\"keyword\">pre-cut-tabs</media-type>\n"
       "\t\t\t<media-order-count syntax=\"integer\">4</media-order-count>\n"},
      {"no colour", [](_MEDIADATA& m) { m.nMediaColor = 0; },
       "\t\t\t<media-color syntax=\"keyword\">no-color</media-color>\n"},
      {"orange", [](_MEDIADATA& m) { m.nMediaColor = 11; },
       "\t\t\t<media-color syntax=\"keyword\">orange</media-color>\n"},
      {"colour 13", [](_MEDIADATA& m) { m.nMediaColor = 13; }, ""},
      {"one dimension", [](_MEDIADATA& m) { m.nYDimension = 25000; }, ""},
      {"uncoated", [](_MEDIADATA& m) { m.nSidesCoated = 1; m.nCoatingType = 3; },
       "\t\t\t<media-front-coating syntax=\"keyword\">none</media-front-coating>\n"
       "\t\t\t<media-back-coating syntax=\"keyword\">none</media-back-coating>\n"},
      {"back coated", [](_MEDIADATA& m) { m.nSidesCoated = 4; m.nCoatingType = 1; },
       "\t\t\t<media-front-coating syntax=\"keyword\">none</media-front-coating>\n"
       "\t\t\t<media-back-coating syntax=\"keyword\">glossy</media-back-coating>\n"},
      {"both coated", [](_MEDIADATA& m) { m.nSidesCoated = 3; m.nCoatingType = 5; },
       "\t\t\t<media-front-coating syntax=\"keyword\">matte</media-front-coating>\n"
       "\t\t\t<media-back-coating syntax=\"keyword\">matte</media-back-coating>\n"},
      {"coating without keyword", [](_MEDIADATA& m) { m.nSidesCoated = 2; m.nCoatingType = 9; },
       "\t\t\t<media-back-coating syntax=\"keyword\">none</media-back-coating>\n"},
      {"tooth and grain without keyword", [](_MEDIADATA& m) { m.nTooth = 7; m.nGrain = 3; }, ""},
  };
  for (const Case& c : cases) {
    // A new record for each case, so that fields set by an earlier one cannot leak into the next.
    _MEDIADATA m;
    c.set(m);
    WriteJoticMedia(&kCapture, &m);
    std::string text = take();
    // The start and end lines are expected even when no member is written, as with color 13.
    EXPECT_EQ(text, "\t\t<media-col syntax=\"collection\">\n" + c.members + "\t\t</media-col>\n") << c.what;
    EXPECT_EQ(jotictest::validate(document(text)), "") << c.what;
  }
}

// ---- Finishing --------------------------------------------------------------------------

TEST(JoticFinishing, EnumListsInOrder) {
  struct Case {
    // In the cases -1 leaves an option out, whereas 0 is a real staple choice that gives 20.
    int32_t staple, fold, punch, holes;
    std::vector<const char*> values;
  };
  // The values come out in the order staple, fold, punch, hole count, as the case with all four
  // shows: 22, 1011, 94, 92. Hole codes 35, 36 and 37 give 90, 91 and 92. The punch codes are not
  // in step with their enums, since 33 gives 96 but 34 gives 95. Punch 38 adds no value of its own
  // and leaves only the hole count.
  const std::vector<Case> cases = {
      {0, -1, -1, -1, {"20"}},          {1, -1, -1, -1, {"22"}},         {2, -1, -1, -1, {"21"}},
      {7, -1, -1, -1, {"110"}},         {20, -1, -1, -1, {"23"}},        {19, -1, -1, -1, {"34"}},
      {-1, 9, -1, -1, {"3"}},           {-1, 10, -1, -1, {"111"}},       {-1, 27, -1, -1, {"1000"}},
      {-1, 29, -1, -1, {"1001"}},       {-1, 15, -1, -1, {"13"}},        {-1, 30, -1, -1, {"1012"}},
      {-1, -1, 31, 36, {"93", "91"}},   {-1, -1, 33, 35, {"96", "90"}},  {-1, -1, 34, 37, {"95", "92"}},
      {-1, -1, 38, 36, {"91"}},         {-1, -1, 31, -1, {"93"}},        {1, 25, 32, 37, {"22", "1011", "94", "92"}},
      {8, -1, -1, -1, {}},              {-1, 19, -1, -1, {}},
  };
  for (const Case& c : cases) {
    _FINISHINGDATA f;
    f.nStapleOptions = c.staple;
    f.nFoldOptions = c.fold;
    f.nHolePunchOptions = c.punch;
    f.nHolePunchNumHoles = c.holes;
    WriteJoticFinishing(&kCapture, &f);
    // The set's start and end lines are expected in each case, so staple 8 and fold 19, which have
    // no enum, must leave an empty set and not empty text.
    std::string expected = "\t\t<finishings syntax=\"1setOf\">\n";
    for (const char* v : c.values) expected += std::string("\t\t\t<value syntax=\"enum\">") + v + "</value>\n";
    expected += "\t\t</finishings>\n";
    std::string text = take();
    EXPECT_EQ(text, expected) << c.staple << " " << c.fold << " " << c.punch;
    EXPECT_EQ(jotictest::validate(document(text)), "");
  }
  // A record with nothing chosen writes no set at all, unlike a choice without an enum.
  _FINISHINGDATA none;
  WriteJoticFinishing(&kCapture, &none);
  EXPECT_EQ(take(), "");
}

TEST(JoticFinishing, CoilTemplateAndBookletMaking) {
  _FINISHINGDATA coil;
  // The value written is one less than the field: 257 gives 256.
  coil.nCoilPunch = 257;
  WriteJoticFinishing(&kCapture, &coil);
  EXPECT_EQ(take(), "\t\t<finishings syntax=\"1setOf\">\n\t\t\t<value syntax=\"enum\">256</value>\n\t\t</finishings>\n");
  // 256 is the edge just below and writes nothing, not even an empty set. The record is reused
  // because only this field matters.
  coil.nCoilPunch = 256;
  WriteJoticFinishing(&kCapture, &coil);
  EXPECT_EQ(take(), "");

  _FINISHINGDATA custom;
  custom.szFinishingTemplate = "corner &amp; edge";
  // Staple 0 would give the value 20 by itself. A named template takes precedence, so that value
  // must be missing and only the collection with the escaped template name remains.
  custom.nStapleOptions = 0;
  WriteJoticFinishing(&kCapture, &custom);
  EXPECT_EQ(take(),
            "\t\t<finishings-col syntax=\"collection\">\n"
            "\t\t\t<finishing-template syntax=\"name\" xml:space=\"preserve\">corner &amp; edge</finishing-template>\n"
            "\t\t</finishings-col>\n");

  _FINISHINGDATA booklet;
  // Fold 23 shows up twice: as the value 111 in the finishings set and again as the fold type
  // inside the booklet collection.
  booklet.nFoldOptions = 23;
  // Square fold 64 gives normal. The staple and trim fields are left at their defaults, yet their
  // lines are still written, as none, none and a width of 0.
  booklet.nSquareFold = 64;
  WriteJoticFinishing(&kCapture, &booklet);
  std::string text = take();
  EXPECT_EQ(text,
            "\t\t<finishings syntax=\"1setOf\">\n\t\t\t<value syntax=\"enum\">111</value>\n\t\t</finishings>\n"
            "\t\t<finishings-col syntax=\"collection\">\n"
            "\t\t\t<booklet-making syntax=\"collection\">\n"
            "\t\t\t\t<booklet-fold-type syntax=\"keyword\">short-edge-n-sheet-convex</booklet-fold-type>\n"
            "\t\t\t\t<booklet-square-fold-type syntax=\"keyword\">normal</booklet-square-fold-type>\n"
            "\t\t\t\t<booklet-staple-type syntax=\"keyword\">none</booklet-staple-type>\n"
            "\t\t\t\t<booklet-trim-type syntax=\"keyword\">none</booklet-trim-type>\n"
            "\t\t\t\t<booklet-trim-width syntax=\"integer\">0</booklet-trim-width>\n"
            "\t\t\t</booklet-making>\n"
            "\t\t</finishings-col>\n");
  EXPECT_EQ(jotictest::validate(document(text)), "");

  _FINISHINGDATA stapled;
  // Staple 7 turns the booklet's staple type into standard, and a trim width of 1200 alone
  // switches the trim type from none to trim-width.
  stapled.nStapleOptions = 7;
  stapled.nFoldOptions = 24;
  stapled.nTrimWidth = 1200;
  WriteJoticFinishing(&kCapture, &stapled);
  text = take();
  // Only the five booklet lines are compared here, as one run of text, so their order is checked
  // too; the grammar check covers the rest.
  EXPECT_NE(text.find("\t\t\t\t<booklet-fold-type syntax=\"keyword\">short-edge-n-sheet-convex</booklet-fold-type>\n"
                      "\t\t\t\t<booklet-square-fold-type syntax=\"keyword\">none</booklet-square-fold-type>\n"
                      "\t\t\t\t<booklet-staple-type syntax=\"keyword\">standard</booklet-staple-type>\n"
                      "\t\t\t\t<booklet-trim-type syntax=\"keyword\">trim-width</booklet-trim-type>\n"
                      "\t\t\t\t<booklet-trim-width syntax=\"integer\">1200</booklet-trim-width>\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(jotictest::validate(document(text)), "");
}

// ---- The other emitters ---------------------------------------------------------------------

TEST(JoticEmitters, GoldenText) {
  _JOBNOTESDATA notes;
  notes.szMessage = "Call me";
  notes.szAdditionalInfo = "Dept 4";
  WriteJoticJobNotes(&kCapture, &notes);
  EXPECT_EQ(take(),
            "\t\t<job-message-to-operator syntax=\"text\" xml:space=\"preserve\">Call me</job-message-to-operator>\n"
            "\t\t<job-accounting-data syntax=\"text\" xml:space=\"preserve\">Dept 4</job-accounting-data>\n");

  // The values are given in field order, and 1200 and 600 differ so that swapped feed directions
  // would be noticed.
  _RESOLUTIONDATA resolution{1200, 600, 3};
  WriteJoticResolution(&kCapture, &resolution);
  EXPECT_EQ(take(),
            "\t\t<printer-resolution syntax=\"resolution\">\n"
            "\t\t\t<cross-feed syntax=\"integer\">1200</cross-feed>\n"
            "\t\t\t<feed-direction syntax=\"integer\">600</feed-direction>\n"
            "\t\t\t<units syntax=\"integer\">3</units>\n"
            "\t\t</printer-resolution>\n");

  // This record is shared by the inserts, pads and covers below, each of which embeds the same
  // media collection. The collection keeps its own indentation wherever it lands, so one expected
  // text serves them all.
  _MEDIADATA letter;
  letter.nXDimension = 21600;
  letter.nYDimension = 27900;
  std::string letterText =
      "\t\t<media-col syntax=\"collection\">\n\t\t\t<media-size syntax=\"collection\">\n"
      "\t\t\t\t<x-dimension syntax=\"integer\">21600</x-dimension>\n"
      "\t\t\t\t<y-dimension syntax=\"integer\">27900</y-dimension>\n\t\t\t</media-size>\n\t\t</media-col>\n";
  // Kind 1 opens and closes the set of insert sheets. The start and end calls must use the same
  // kind, with the inserts written between them.
  WriteJoticSpecialPagesStart(&kCapture, 1);
  WriteJoticInserts(&kCapture, 4, 2, &letter);
  WriteJoticSpecialPagesEnd(&kCapture, 1);
  // Kind 2 opens nothing, so the expected text simply ends with the closing line of kind 1.
  WriteJoticSpecialPagesStart(&kCapture, 2);
  EXPECT_EQ(take(), "\t\t<insert-sheet syntax=\"1setOf\">\n"
                    "\t\t\t<value syntax=\"collection\">\n"
                    "\t\t\t<insert-after-page-number syntax=\"integer\">4</insert-after-page-number>\n"
                    "\t\t\t<insert-count syntax=\"integer\">2</insert-count>\n" +
                        letterText + "\t\t\t</value>\n\t\t</insert-sheet>\n");

  // The pad type is chosen by its text. With a back cover, the media goes into the cover-back-pad
  // collection, followed by the sheet count.
  WriteJoticPads(&kCapture, "blank back cover", 25, &letter);
  EXPECT_EQ(take(), "\t<pad-printing syntax=\"collection\">\n\t\t<cover-back-pad syntax=\"collection\">\n" + letterText +
                        "\t\t</cover-back-pad>\n"
                        "\t\t<number-of-sheets-per-pad syntax=\"integer\">25</number-of-sheets-per-pad>\n"
                        "\t\t<pad-printing-type syntax=\"keyword\">pads-single-back-cover</pad-printing-type>\n"
                        "\t</pad-printing>\n");
  // The same media record is passed again but must not appear, because this type has no cover to
  // print it for. A count of 0 leaves out the sheet line as well.
  WriteJoticPads(&kCapture, "No Back Cover", 0, &letter);
  EXPECT_EQ(take(), "\t<pad-printing syntax=\"collection\">\n"
                    "\t\t<pad-printing-type syntax=\"keyword\">pads-single-no-cover</pad-printing-type>\n"
                    "\t</pad-printing>\n");

  // The first number selects the back cover element and the second the print-back cover type.
  WriteJoticCovers(&kCapture, 1, 3, &letter);
  EXPECT_EQ(take(), "\t\t<cover-back syntax=\"collection\">\n"
                    "\t\t\t<cover-type syntax=\"keyword\">print-back</cover-type>\n" +
                        letterText + "\t\t</cover-back>\n");

  // The arguments run x side 1, x side 2, y side 1, y side 2. Four different values, two of them
  // negative, expose any swap or lost sign.
  WriteJoticImageShift(&kCapture, 1, -2, 3, -4);
  EXPECT_EQ(take(), "\t\t<x-side1-image-shift syntax=\"integer\">1</x-side1-image-shift>\n"
                    "\t\t<x-side2-image-shift syntax=\"integer\">-2</x-side2-image-shift>\n"
                    "\t\t<y-side1-image-shift syntax=\"integer\">3</y-side1-image-shift>\n"
                    "\t\t<y-side2-image-shift syntax=\"integer\">-4</y-side2-image-shift>\n");

  WriteJoticAccounting(&kCapture, "u1", "a2");
  EXPECT_EQ(take(), "\t\t<job-accounting-user-id syntax=\"name\" xml:space=\"preserve\">u1</job-accounting-user-id>\n"
                    "\t\t<job-account-id syntax=\"name\" xml:space=\"preserve\">a2</job-account-id>\n");

  // The bounds are written in the order given, lower first, inside a set with a single range.
  WriteJoticPageRanges(&kCapture, 4, 9);
  EXPECT_EQ(take(), "\t\t<page-ranges syntax=\"1setOf\">\n\t\t\t<value syntax=\"rangeOfInteger\">\n"
                    "\t\t\t\t<lower-bound syntax=\"integer\">4</lower-bound>\n"
                    "\t\t\t\t<upper-bound syntax=\"integer\">9</upper-bound>\n"
                    "\t\t\t</value>\n\t\t</page-ranges>\n");
}

TEST(JoticEmitters, SaveDispositionByJobType) {
  _JOBDATA job;
  // Type 3 prints and saves, so the location, name and format of the save are written as well;
  // save format 2 becomes the PDF MIME type.
  job.nJobType = 3;
  job.nSaveFormat = 2;
  job.szSaveName = "Q3";
  job.szSaveLocation = "file:///job-repository/";
  WriteJoticJobTypes(&kCapture, &job);
  std::string text = take();
  EXPECT_EQ(text, "\t\t<job-save-disposition syntax=\"collection\">\n"
                  "\t\t\t<save-disposition syntax=\"keyword\">print-save</save-disposition>\n"
                  "\t\t\t<save-info syntax=\"1setOf\">\n"
                  "\t\t\t\t<value syntax=\"collection\">\n"
                  "\t\t\t\t\t<save-location syntax=\"uri\">file:///job-repository/</save-location>\n"
                  "\t\t\t\t\t<save-name syntax=\"name\" xml:space=\"preserve\">Q3</save-name>\n"
                  "\t\t\t\t\t<save-document-format syntax=\"mimeMediaType\">application/pdf</save-document-format>\n"
                  "\t\t\t\t</value>\n\t\t\t</save-info>\n\t\t</job-save-disposition>\n");
  EXPECT_EQ(jotictest::validate(document(text)), "");
  struct Case {
    int32_t type;
    std::string text;
  };
  // The other types use only part of that structure. Type 0 writes the disposition none without
  // any save details, type 1 writes a hold element with no collection around it, type 4 writes
  // nothing, and type 7 leaves an empty collection. The vector is a temporary, which the loop
  // keeps alive until it ends.
  for (const Case& c : std::vector<Case>{
           {0, "\t\t<job-save-disposition syntax=\"collection\">\n"
               "\t\t\t<save-disposition syntax=\"keyword\">none</save-disposition>\n\t\t</job-save-disposition>\n"},
           {1, "\t\t\t<job-hold-until syntax=\"keyword\">indefinite</job-hold-until>\n"},
           {4, ""},
           {7, "\t\t<job-save-disposition syntax=\"collection\">\n\t\t</job-save-disposition>\n"}}) {
    // Only the type is set, so the save details seen above must not appear.
    _JOBDATA other;
    other.nJobType = c.type;
    WriteJoticJobTypes(&kCapture, &other);
    EXPECT_EQ(take(), c.text) << c.type;
  }
}

TEST(JoticEmitters, HighlightColourCodes) {
  struct Case {
    int32_t printing, mapping, mismatch, algorithm;
    std::string text;
  };
  // Printing and mapping colors are looked up separately: code 8 is unknown for printing but black
  // for mapping. Printing code 14 writes a name built from the custom index. The last two cases
  // test the mismatch action and the mapping algorithm together, first with values that have a
  // keyword and then with 3 and 5, which have none.
  const std::vector<Case> cases = {
      {0, -1, -1, -1, "\t\t<highlight-colorant syntax=\"keyword\">red</highlight-colorant>\n"},
      {13, -1, -1, -1, "\t\t<highlight-colorant syntax=\"keyword\">use-ready</highlight-colorant>\n"},
      {8, -1, -1, -1, ""},
      {-1, 8, -1, -1, "\t\t<highlight-map-color syntax=\"keyword\">black</highlight-map-color>\n"},
      {14, -1, -1, -1,
       "\t\t<highlight-colorant-color syntax=\"name\" xml:space=\"preserve\">orvel-custom-color-3</highlight-colorant-color>\n"},
      {-1, -1, 2, 4,
       "\t\t<highlight-colorant-mismatch syntax=\"keyword\">hold</highlight-colorant-mismatch>\n"
       "\t\t<highlight-map syntax=\"keyword\">monochrome-grayscale</highlight-map>\n"},
      {-1, -1, 3, 5, ""},
  };
  for (const Case& c : cases) {
    _HLCDATA h;
    h.nPrintingColor = c.printing;
    h.nMappingColor = c.mapping;
    h.nMismatchAction = c.mismatch;
    h.nMappingAlgorithm = c.algorithm;
    // Set for each case but visible only with printing code 14, whose name ends in this 3.
    h.nPrintingCustomIndex = 3;
    WriteJoticHLC(&kCapture, &h);
    std::string text = take();
    EXPECT_EQ(text, c.text) << c.printing << " " << c.mapping;
    EXPECT_EQ(jotictest::validate(document(text)), "");
  }
  _HLCDATA custom;
  // Mapping code 12 means a custom color: the color values are written as a collection first, and
  // the plain element follows with the keyword other.
  custom.nMappingColor = 12;
  custom.bMappingIsRGB = 0;
  custom.nMappingHue = 1;
  custom.nMappingSaturation = 2;
  custom.nMappingValue = 3;
  // With the RGB flag at 0 the HSV numbers are the ones that count; 99 is a bait that must not
  // reach the output.
  custom.nMappingRed = 99;
  WriteJoticHLC(&kCapture, &custom);
  std::string text = take();
  EXPECT_EQ(text, "\t\t<highlight-map-color-custom-col syntax=\"collection\">\n"
                  "\t\t\t<color-hsv-col syntax=\"collection\">\n"
                  "\t\t\t\t<color-hsv-hue syntax=\"integer\">1</color-hsv-hue>\n"
                  "\t\t\t\t<color-hsv-saturation syntax=\"integer\">2</color-hsv-saturation>\n"
                  "\t\t\t\t<color-hsv-value syntax=\"integer\">3</color-hsv-value>\n"
                  "\t\t\t</color-hsv-col>\n"
                  "\t\t</highlight-map-color-custom-col>\n"
                  "\t\t<highlight-map-color syntax=\"keyword\">other</highlight-map-color>\n");
  EXPECT_EQ(jotictest::validate(document(text)), "");
}

TEST(JoticEmitters, BackgroundForms) {
  _BGFORMSDATA forms;
  // A new form and an existing form are independent requests. Setting both names gives two blocks,
  // the save first and the use of the existing form after it.
  forms.szNewFormName = "Letterhead";
  forms.szExistingFormName = "Logo";
  // The cycle start and the two offsets belong to the existing form only, and the offsets keep
  // their sign. The save location, disposition and format in the expected text are not set by this
  // test.
  forms.nCycleStart = 2;
  forms.nXOffset = 127;
  forms.nYOffset = -50;
  WriteJoticBackgroundForms(&kCapture, &forms);
  std::string text = take();
  EXPECT_EQ(text, "\t\t<form-save syntax=\"collection\">\n"
                  "\t\t\t<form-save-disposition syntax=\"keyword\">save-only</form-save-disposition>\n"
                  "\t\t\t<form-save-info syntax=\"1setOf\">\n"
                  "\t\t\t\t<value syntax=\"collection\">\n"
                  "\t\t\t\t\t<form-save-location syntax=\"uri\">file:///form-repository/</form-save-location>\n"
                  "\t\t\t\t\t<form-save-name syntax=\"name\" xml:space=\"preserve\">Letterhead</form-save-name>\n"
                  "\t\t\t\t\t<form-save-format syntax=\"mimeMediaType\">application/X-single-page-tiff</form-save-format>\n"
                  "\t\t\t\t</value>\n\t\t\t</form-save-info>\n\t\t</form-save>\n"
                  "\t\t<forms-col syntax=\"1setOf\">\n\t\t\t<value syntax=\"collection\">\n"
                  "\t\t\t\t<form-name syntax=\"name\" xml:space=\"preserve\">Logo</form-name>\n"
                  "\t\t\t\t<form-cycle-start syntax=\"integer\">2</form-cycle-start>\n"
                  "\t\t\t\t<forms-x-image-shift syntax=\"integer\">127</forms-x-image-shift>\n"
                  "\t\t\t\t<forms-y-image-shift syntax=\"integer\">-50</forms-y-image-shift>\n"
                  "\t\t\t</value>\n\t\t</forms-col>\n");
  EXPECT_EQ(jotictest::validate(document(text)), "");
}

// ---- Full colour ---------------------------------------------------------------------------

TEST(JoticFullColor, OrderBlankAndRunTogetherDestination) {
  _PAGEDATA p;
  // Each group of color settings is given at least one value so that the fixed order of the groups
  // is visible in a single text.
  p.nLightness = 10;
  p.nTrapping = 1;
  p.nTrapFast = 2;
  p.szTRCName = "curve";
  p.nRGBImagesSelector = 4;
  // A name given for text is written for graphics too, and so is the CMYK text selector below.
  // Images have a setting of their own, which is why no gray line for images is expected.
  p.szRGBTextName = "My RGB";
  p.nCMYKImagesSelector = 7;
  p.nCMYKTextSelector = 2;
  p.szGrayTextName = "Gray 20";
  // One destination selector writes both the front and the back profile. Neither line ends with a
  // line feed, so the back profile and the rendering intent continue on the same line. Adding the
  // line feeds would break this exact comparison.
  p.nDestinationSelector = 1;
  p.nImageRendering = 2;
  // Halftone 5 expands to the usual three lines of graphics, images and text.
  p.nHalftone = 5;
  p.nOutputColor = 2;
  WriteJoticFullColor(&kCapture, &p);
  std::string text = take();
  EXPECT_EQ(text,
            "\t\t<adjust-lightness syntax =\"integer\">10</adjust-lightness>\n"
            "\t\t<trapping syntax=\"keyword\">all</trapping>\n"
            "\t\t<trap-width-fast syntax=\"integer\">2</trap-width-fast>\n"
            "\t\t<trc syntax=\"collection\">\n"
            "\t\t\t<trc-name syntax=\"name\" xml:space=\"preserve\">curve</trc-name>\n"
            "\t\t</trc>\n"
            "\t\t<undefined-source-rgb-images syntax=\"keyword\">sRGB</undefined-source-rgb-images>\n"
            "\t\t<undefined-source-rgb-text syntax=\"name\" xml:space=\"preserve\">My RGB</undefined-source-rgb-text>\n"
            "\t\t<undefined-source-rgb-graphics syntax=\"name\" xml:space=\"preserve\">My RGB</undefined-source-rgb-graphics>\n"
            "\t\t<undefined-source-cmyk-images syntax=\"name\" xml:space=\"preserve\">Japan Color 2001 Plus CMYK</undefined-source-cmyk-images>\n"
            "\t\t<undefined-source-cmyk-text syntax=\"keyword\">swop</undefined-source-cmyk-text>\n"
            "\t\t<undefined-source-cmyk-graphics syntax=\"keyword\">swop</undefined-source-cmyk-graphics>\n"
            "\t\t<undefined-source-gray-text syntax=\"name\" xml:space=\"preserve\">Gray 20</undefined-source-gray-text>\n"
            "\t\t<undefined-source-gray-graphics syntax=\"name\" xml:space=\"preserve\">Gray 20</undefined-source-gray-graphics>\n"
            "\t\t<color-destination-profile-front syntax=\"keyword\">system-specified</color-destination-profile-front>"
            "\t\t<color-destination-profile-back syntax=\"keyword\">system-specified</color-destination-profile-back>"
            "\t\t<rendering-intent-images syntax=\"keyword\">relative-colorimetric</rendering-intent-images>\n"
            "\t\t<halftone-graphics syntax=\"keyword\">156-lpi</halftone-graphics>\n"
            "\t\t<halftone-images syntax=\"keyword\">156-lpi</halftone-images>\n"
            "\t\t<halftone-text syntax=\"keyword\">156-lpi</halftone-text>\n"
            "\t\t<color-effects-type syntax=\"keyword\">color</color-effects-type>\n");
  // The grammar accepts the joined lines, as XML needs no white space between elements.
  EXPECT_EQ(jotictest::validate(document(text)), "");
}

// The selector tables of the sources, and the unset destination selector
// (an exception page without colour settings) writing nothing.
TEST(JoticFullColor, SourceSelectors) {
  struct Case {
    bool cmyk;
    int32_t selector;
    const char* name;
    std::string text;
  };
  // Selector 0 takes the given name and writes nothing without one. Other selectors ignore the
  // name, which is why RGB 5 and CMYK 3 stay empty although Named is passed. Where a selector has
  // a text, the table also decides its syntax: RGB 1 is a keyword, but RGB 6 is a name. CMYK 15
  // still has a text and 16 is already past the end.
  const std::vector<Case> cases = {
      {false, 0, "Mine", "\t\t<e syntax=\"name\" xml:space=\"preserve\">Mine</e>\n"},
      {false, 0, nullptr, ""},
      {false, 1, nullptr, "\t\t<e syntax=\"keyword\">vsh-mode-rgb</e>\n"},
      {false, 3, nullptr, "\t\t<e syntax=\"keyword\">Smpte-240m</e>\n"},
      {false, 5, "Named", ""},
      {false, 6, nullptr, "\t\t<e syntax=\"name\" xml:space=\"preserve\">Adobe RGB</e>\n"},
      {true, 1, nullptr, "\t\t<e syntax=\"keyword\">native-cmyk</e>\n"},
      {true, 3, "Named", ""},
      {true, 4, nullptr, "\t\t<e syntax=\"name\" xml:space=\"preserve\">FOGRA Gloss Coated CMYK</e>\n"},
      {true, 15, nullptr, "\t\t<e syntax=\"name\" xml:space=\"preserve\">Swop Plus CMYK</e>\n"},
      {true, 16, nullptr, ""},
      {true, kJoticUnset, nullptr, ""},
  };
  for (const Case& c : cases) {
    if (c.cmyk)
      WriteJoticCMYKSource(&kCapture, c.selector, "e", c.name);
    else
      WriteJoticRGBSource(&kCapture, c.selector, "e", c.name);
    EXPECT_EQ(take(), c.text) << c.cmyk << " " << c.selector;
  }
  // Neither call may write anything, so a single take() covers both: the unset selector, and
  // selector 0 without a name.
  WriteJoticColorDestination(&kCapture, kJoticUnset, "e", nullptr);
  WriteJoticColorDestination(&kCapture, 0, "e", nullptr);
  EXPECT_EQ(take(), "");
  // A record left at its defaults must stay silent through the full color emitter, which includes
  // the destination lines.
  _PAGEDATA unset;
  WriteJoticFullColor(&kCapture, &unset);
  EXPECT_EQ(take(), "");
}

TEST(JoticPageExceptions, Member) {
  _PAGEDATA p;
  // The page range becomes the pages member. The input-documents range of 1 to 1 in front of it
  // has no field in this test and is expected all the same.
  p.nPagesLower = 3;
  p.nPagesUpper = 5;
  p.nSides = 1;
  // A separate flag says that the darkness value counts, and the image shift below has one too,
  // since 0 is a legitimate setting for either.
  p.bHasLightenDarken = 1;
  p.nLightenDarken = -2;
  p.bHasImageShift = 1;
  // Only one shift is set, but once the flag is on all four lines are expected, the other three
  // with 0.
  p.nXSide1Shift = 254;
  _MEDIADATA m;
  m.nMediaType = 1;
  // The media record is passed separately and written last inside the member, with the indentation
  // it has at the job level.
  WriteJoticPageExceptions(&kCapture, &p, &m);
  std::string text = take();
  EXPECT_EQ(text, "\t\t\t<value syntax=\"collection\">\n"
                  "\t\t\t<input-documents syntax=\"1setOf\">\n"
                  "\t\t\t\t<value syntax=\"rangeOfInteger\">\n"
                  "\t\t\t\t\t<lower-bound syntax=\"integer\">1</lower-bound>\n"
                  "\t\t\t\t\t<upper-bound syntax=\"integer\">1</upper-bound>\n"
                  "\t\t\t\t</value>\n"
                  "\t\t\t</input-documents>\n"
                  "\t\t\t<pages syntax=\"1setOf\">\n"
                  "\t\t\t\t<value syntax=\"rangeOfInteger\">\n"
                  "\t\t\t\t\t<lower-bound syntax=\"integer\">3</lower-bound>\n"
                  "\t\t\t\t\t<upper-bound syntax=\"integer\">5</upper-bound>\n"
                  "\t\t\t\t</value>\n"
                  "\t\t\t</pages>\n"
                  "\t\t<sides syntax=\"keyword\">two-sided-long-edge</sides>\n"
                  "\t\t<adjust-bw-darkness-value syntax=\"integer\">-2</adjust-bw-darkness-value>\n"
                  "\t\t\t<x-side1-image-shift syntax=\"integer\">254</x-side1-image-shift>\n"
                  "\t\t\t<x-side2-image-shift syntax=\"integer\">0</x-side2-image-shift>\n"
                  "\t\t\t<y-side1-image-shift syntax=\"integer\">0</y-side1-image-shift>\n"
                  "\t\t\t<y-side2-image-shift syntax=\"integer\">0</y-side2-image-shift>\n"
                  "\t\t<media-col syntax=\"collection\">\n"
                  "\t\t\t<media-type syntax=\"keyword\">transparency</media-type>\n"
                  "\t\t</media-col>\n"
                  "\t\t\t</value>\n");
  // The member is only a value of a set, so for validation it is wrapped in the start and end
  // lines of kind 0. The start has to be taken before the text is appended and the end afterwards.
  WriteJoticSpecialPagesStart(&kCapture, 0);
  std::string group = take() + text;
  WriteJoticSpecialPagesEnd(&kCapture, 0);
  EXPECT_EQ(jotictest::validate(document(group + take())), "");
}

// ---- Escaping ----------------------------------------------------------------------------

CFStringRef fromUnits(const std::vector<UniChar>& units) {
  // The length counts UTF-16 units, not characters, and the units are taken over unchecked, which
  // is what lets the tests build strings with lone surrogates. The caller owns the result.
  return CFStringCreateWithCharacters(nullptr, units.data(), static_cast<CFIndex>(units.size()));
}

TEST(JoticEscaping, EntitiesCarriageReturnAndForbiddenCharacters) {
  // All five characters that XML has entities for, the two kinds of quotes included.
  jotictest::Held<CFStringRef> quotes(CFSTR("a<b & 'c' \"d\" >"));
  EXPECT_EQ(JoticEscape(quotes), "a&lt;b &amp; &apos;c&apos; &quot;d&quot; &gt;");
  // Every C0 control but tab, line feed and carriage return; U+FFFE,
  // U+FFFF and lone surrogates are dropped; CR is a character reference.
  std::vector<UniChar> units = {'x'};
  for (UniChar c = 0; c < 0x20; ++c) units.push_back(c);
  // D800 is followed by y and DC00 by another high surrogate's unit, so both stand alone and are
  // dropped. D83D and DE00 form a proper pair, U+1F600, which becomes the four bytes F0 9F 98 80,
  // and E9 becomes C3 A9.
  units.insert(units.end(), {0xFFFE, 0xFFFF, 0xD800, 'y', 0xDC00, 0xD83D, 0xDE00, 0x00E9, 'z'});
  jotictest::Held<CFStringRef> controls(fromUnits(units));
  std::string escaped = JoticEscape(controls);
  EXPECT_EQ(escaped, "x\t\n&#13;y\xF0\x9F\x98\x80\xC3\xA9z");
  // Null is accepted and gives an empty string, so callers need no check of their own.
  EXPECT_EQ(JoticEscape(NULL), "");
  // The CF form holds the same text.
  jotictest::Held<CFMutableStringRef> cf(XMLCreateStringByEscapingEntities(nullptr, controls, nullptr));
  // Large enough for the 16 bytes of the escaped text and the closing zero.
  char buffer[64];
  // Asserted, because the buffer holds no defined text when the conversion fails.
  ASSERT_TRUE(CFStringGetCString(cf, buffer, sizeof buffer, kCFStringEncodingUTF8));
  EXPECT_EQ(std::string(buffer), escaped);
  // Written into an element, the text is well-formed and valid.
  WriteJoticOpAttrib(&kCapture, 0, escaped.c_str(), JoticEscape(quotes).c_str());
  // The operation block is written first but belongs between the header and the job template. Each
  // part is therefore taken separately and joined in document order, and the document() helper,
  // which only fills the job template, does not fit here.
  std::string doc = take();
  WriteJoticHeader(&kCapture, 5);
  std::string head = take();
  WriteJoticJobAttribStart(&kCapture);
  WriteJoticJobAttribEnd(&kCapture);
  WriteJoticTrailer(&kCapture);
  EXPECT_EQ(jotictest::validate(head + doc + take()), "");
}

TEST(JoticEscaping, LimitsCutAtCharacterAndEntityBoundaries) {
  // 150 two-byte characters: 300 bytes.
  std::vector<UniChar> units(150, 0x00E9);
  jotictest::Held<CFStringRef> name(fromUnits(units));
  // The first limit counts the bytes of the text and the second, used further down, those of the
  // escaped result. At 255 the cut would split the 128th character, so the text ends one byte
  // earlier.
  std::string cut = JoticEscape(name, {255, std::string::npos});
  EXPECT_EQ(cut.size(), 254u);  // 127 whole characters
  // The expected text is built as 254 zero bytes that are then wholly replaced by 127 copies of
  // the two-byte character.
  EXPECT_EQ(cut, std::string(127 * 2, '\0').replace(0, 254, [] {
    std::string s;
    for (int i = 0; i < 127; ++i) s += "\xC3\xA9";
    return s;
  }()));
  jotictest::Held<CFStringRef> ampersands(CFSTR("&&&&&&&&&&"));
  // Each escaped ampersand takes five bytes, so two of them, 10 bytes, fit into 12 and a third
  // would need 15. The entity is dropped whole instead of being cut in the middle.
  EXPECT_EQ(JoticEscape(ampersands, {std::string::npos, 12}), "&amp;&amp;");
  // The first limit is measured before escaping: three ampersands are kept, although their escaped
  // form is 15 bytes long.
  EXPECT_EQ(JoticEscape(ampersands, {3, std::string::npos}), "&amp;&amp;&amp;");
}

}  // namespace

namespace {

// The grammar the tests validate with refuses what the writer must never
// write, so a valid file means something.
TEST(JoticGrammar, RefusesWhatTheWriterMustNotWrite) {
  // Each entry has the look of real emitter output with a single mistake in it. The integer
  // 4294967296 is two to the power of 32, and the page range holds a value that is fine in other
  // sets but not in this one.
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"unknown keyword", "\t\t<sides syntax=\"keyword\">three-sided</sides>\n"},
      {"integer beyond 32 bits", "\t\t<copies syntax=\"integer\">4294967296</copies>\n"},
      {"negative dimension",
       "\t\t<media-col syntax=\"collection\">\n\t\t\t<media-size syntax=\"collection\">\n"
       "\t\t\t\t<x-dimension syntax=\"integer\">-1</x-dimension>\n"
       "\t\t\t\t<y-dimension syntax=\"integer\">5</y-dimension>\n\t\t\t</media-size>\n\t\t</media-col>\n"},
      {"wrong syntax", "\t\t<copies syntax=\"keyword\">3</copies>\n"},
      {"name without xml:space", "\t\t<job-recipient-name syntax=\"name\">x</job-recipient-name>\n"},
      {"value of another context", "\t\t<page-ranges syntax=\"1setOf\">\n\t\t\t<value syntax=\"integer\">3</value>\n\t\t</page-ranges>\n"},
      {"unknown element", "\t\t<colour syntax=\"keyword\">red</colour>\n"},
  };
  // validate() returns an empty string for a valid document, so any text at all counts as a
  // refusal here.
  for (const auto& [what, members] : bad) EXPECT_NE(jotictest::validate(document(members)), "") << what;
  // The bare frame must pass; otherwise the refusals above could come from the frame and would say
  // nothing about the members.
  EXPECT_EQ(jotictest::validate(document("")), "");
}

}  // namespace
