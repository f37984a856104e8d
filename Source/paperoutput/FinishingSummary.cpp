// The finishing summary text (see FinishingSummary.h).
#include "paperoutput/FinishingSummary.h"

#include <vector>

#include "paperoutput/PaperOutputContext.h"
#include "services/LocalizedText.h"

namespace {

// One value code and the localization key it is shown with.
struct SummaryText {
  SInt32 value;
  // A NULL key ends a table. The value beside it is not looked at, so a code of 0 can still be a
  // real row.
  CFStringRef key;
};

// The fold lines of options 18 and 40, by FinishingFoldValue.
const SummaryText kFoldTexts[] = {
    {kFoldCTriFold, CFSTR("FoldCFold")},
    {kFoldZTriFold, CFSTR("FoldZFold")},
    {kFinishingZFoldHalfSheet, CFSTR("Z Fold Half Sheet")},
    {kFoldBiFoldSingleInside, CFSTR("BiFoldSingleInside")},
    {kFoldBiFoldSingleOutside, CFSTR("BiFoldSingleOutside")},
    {kFoldBiFoldMultipleInside, CFSTR("BiFoldMultipleInside")},
    {kFoldBiFoldMultipleOutside, CFSTR("BiFoldMultipleOutside")},
    {kFoldCTriFoldInside, CFSTR("CTriFoldInside")},
    {kFoldCTriFoldOutside, CFSTR("CTriFoldOutside")},
    {kFoldZTriFoldInside, CFSTR("ZTriFoldInside")},
    {kFoldZTriFoldOutside, CFSTR("ZTriFoldOutside")},
    {0, nullptr},
};

// Option 24, by FinishingFoldValue.
const SummaryText kBookletFoldTexts[] = {
    {kFoldBiFoldMultipleInside, CFSTR("Booklet Fold")},
    {kFoldBookletFoldAndStaple, CFSTR("Booklet FoldStaple")},
    {0, nullptr},
};

// Option 14, by FinishingBindValue.
const SummaryText kBindTexts[] = {
    {kBindLeftOrTop, CFSTR("BindLT")},
    {kBindRightOrBottom, CFSTR("BindRB")},
    {0, nullptr},
};

// Option 58, by FinishingCoilPunchValue.
const SummaryText kCoilPunchTexts[] = {
    {kCoilPunchLeftOrTop, CFSTR("CoilPunchLT")},
    {kCoilPunchRightOrBottom, CFSTR("CoilPunchRB")},
    {0, nullptr},
};

// Positions of one staple, by FinishingStaple1Value.
const SummaryText kStaple1Positions[] = {
    {kStaple1TopLeft, CFSTR("Portrait - Top Left or Landscape - Top Right")},
    {kStaple1BottomLeft, CFSTR("Portrait - Bottom Left or Landscape - Top Left")},
    {kStaple1TopRight, CFSTR("Portrait - Top Right or Landscape - Bottom Right")},
    {kStaple1BottomRight, CFSTR("Portrait - Bottom Right or Landscape - Bottom Left")},
    {0, nullptr},
};

// The four edges, shared by two staples, the centre staple and the hole
// punch: left, top, bottom, right.
const CFStringRef kEdgePositions[] = {
    CFSTR("Portrait - Left or Landscape - Top"),
    CFSTR("Portrait - Top or Landscape - Right"),
    CFSTR("Portrait - Bottom or Landscape - Left"),
    CFSTR("Portrait - Right or Landscape - Bottom"),
};

// Hole-punch texts, by FinishingHolePunchOptions.
const SummaryText kHolePunchTexts[] = {
    {kHolePunchTwoHoles, CFSTR("2 Hole Punch")},
    {kHolePunchThreeHoles, CFSTR("3 Hole Punch")},
    {kHolePunchFourHoles, CFSTR("4 Hole Punch")},
    {0, nullptr},
};

// Z-fold texts, by FinishingZFoldValue.
const SummaryText kZFoldTexts[] = {
    {kZFoldLeftBind, CFSTR("ZFoldLeftBind")},
    {kZFoldRightBind, CFSTR("ZFoldRightBind")},
    {0, nullptr},
};

// The offset line's second half, by FinishingOffset (any other value:
// "PrinterDefault").
const SummaryText kOffsetTexts[] = {
    {kOffsetPrinterDefault, CFSTR("PrinterDefault")},
    {kOffsetNone, CFSTR("None")},
    {kOffsetEachSet, CFSTR("OffsetEachSet")},
    {kOffsetEachSubset, CFSTR("OffsetEachSubset")},
    {kOffsetEachSetAndSubset, CFSTR("OffsetEachSetSubset")},
    {0, nullptr},
};

// The finishing options that show staples, a hole punch and a Z-fold.
const SInt32 kStapleOptions[] = {kFinishingOneStaple, kFinishingTwoStaples, kFinishingCenterStaple,
                                 kFinishingStapleAndPunch, kFinishingStaplePunchAndZFold, kFinishingStapleAndZFold};
// An option may stand in more than one of these lists: staple and punch is in this one and in
// kStapleOptions, and so yields lines for both.
const SInt32 kHolePunchOptions[] = {kFinishingHolePunch, kFinishingStapleAndPunch, kFinishingStaplePunchAndZFold,
                                    kFinishingPunchAndZFold};
const SInt32 kZFoldOptions[] = {kFinishingZFoldHalfSheet, kFinishingStaplePunchAndZFold, kFinishingStapleAndZFold,
                                kFinishingPunchAndZFold};

// Takes the array by reference so that its length comes from its type; these option lists have no
// end mark, unlike the text tables.
template <size_t N>
bool contains(const SInt32 (&options)[N], SInt32 option) {
  for (SInt32 value : options)
    if (value == option) return true;
  return false;
}

// Answers the key of the first row with the value, or NULL for a code the table does not know.
// addText ignores NULL, so an unknown code gives no line and not a wrong one.
CFStringRef keyFor(const SummaryText* table, SInt32 value) {
  for (; table->key; ++table)
    if (table->value == value) return table->key;
  return nullptr;
}

// The edge text of a value counted from first (left, top, bottom, right).
CFStringRef edgeKey(SInt32 value, SInt32 first) {
  // Relies on the four codes being consecutive and in the order of kEdgePositions. With first at
  // 10, a value of 12 gives index 2, the bottom edge, while 9 and 14 give NULL.
  return value >= first && value < first + 4 ? kEdgePositions[value - first] : nullptr;
}

// The summary's lines, each owned.
class Lines {
 public:
  // The bundle is not retained, so it must outlive this object; here that is one call of
  // CreateFinishingString.
  explicit Lines(CFBundleRef bundle) : bundle_(bundle) {}
  ~Lines() {
    for (CFStringRef line : lines_) CFRelease(line);
  }
  // Copying is ruled out because two objects would release the same strings.
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;

  // Takes a line made by the caller; NULL adds nothing.
  void take(CFStringRef line) {
    // From here on the string belongs to this object and the caller must not release it. A format
    // call that failed gives NULL, and its line is left out.
    if (line) lines_.push_back(line);
  }
  // The localized text of key, used as it stands (never NULL).
  CFStringRef copyText(CFStringRef key) const {
    // The not-found text is passed as the default value, so a key missing from the table shows
    // that text and not the key itself.
    CFStringRef text = bundle_ ? CFBundleCopyLocalizedString(bundle_, key, kLocalizedStringNotFound, nullptr) : nullptr;
    // Retained so that the caller owes one release whichever way the text was found.
    return text ? text : static_cast<CFStringRef>(CFRetain(kLocalizedStringNotFound));
  }
  void addText(CFStringRef key) {
    if (key) take(copyText(key));
  }
  // "%@%@" of two localized texts.
  void addJoined(CFStringRef firstKey, CFStringRef secondKey) {
    // Both keys must be real ones; unlike addText, this does not check for NULL.
    CFStringRef first = copyText(firstKey), second = copyText(secondKey);
    take(CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@%@"), first, second));
    CFRelease(first);
    CFRelease(second);
  }
  size_t count() const { return lines_.size(); }

  CFMutableStringRef createJoined() const {
    CFMutableStringRef text = CFStringCreateMutable(kCFAllocatorDefault, 0);
    if (!text) return nullptr;
    for (size_t i = 0; i < lines_.size(); ++i) {
      // The newline goes before each line but the first, which leaves none at the end.
      if (i) CFStringAppend(text, CFSTR("\n"));
      CFStringAppend(text, lines_[i]);
    }
    return text;
  }

 private:
  CFBundleRef bundle_;
  std::vector<CFStringRef> lines_;
};

// The staple, hole-punch and Z-fold lines of the combined options.
void addStaplePunchAndZFold(const _PaperOutputContext* c, Lines* lines) {
  // Decides the staple, punch and Z-fold parts from the option and the value fields first, and
  // only then adds lines, because a staple and a punch at the same position share one.
  CFStringRef stapleKey = nullptr, staplePosition = nullptr;
  if (contains(kStapleOptions, c->FinishingOptions)) {
    // The kind of staple comes from whichever field holds a known position, tried in the order one
    // staple, two staples, centre staple. FinishingOptions only says that there is a staple, so
    // the fields not in use must hold codes outside their ranges, or an earlier one wins.
    if ((staplePosition = keyFor(kStaple1Positions, c->FinishingStaple1Value)))
      stapleKey = CFSTR("1 Staple");
    else if ((staplePosition = edgeKey(c->FinishingStaple2Value, kStaple2Left)))
      stapleKey = CFSTR("2 Staples");
    else if ((staplePosition = edgeKey(c->FinishingStapleCenterValue, kCenterStapleLeft)))
      stapleKey = CFSTR("Center Staple");
  }
  CFStringRef punchKey = nullptr, punchPosition = nullptr;
  if (contains(kHolePunchOptions, c->FinishingOptions)) {
    // The number of holes and their position are looked up separately, so a punch without a
    // position still gets its line.
    punchKey = keyFor(kHolePunchTexts, c->FinishingHolePunchOptions);
    if (!IsFinishingValueNone(kNoneHolePunch, c->FinishingHolePunchValue))
      punchPosition = edgeKey(c->FinishingHolePunchValue, kHolePunchLeft);
  }
  CFStringRef zFoldKey = nullptr;
  if (contains(kZFoldOptions, c->FinishingOptions) && !IsFinishingValueNone(kNoneZFold, c->FinishingZFoldValue))
    zFoldKey = keyFor(kZFoldTexts, c->FinishingZFoldValue);

  if (stapleKey) {
    // Positions are compared as the texts they are shown with.
    CFStringRef stapleText = lines->copyText(staplePosition);
    CFStringRef punchText = punchPosition ? lines->copyText(punchPosition) : nullptr;
    // At equal positions the kinds share a line and the position is given once: "2 Staples, 3 Hole
    // Punch" and then the edge. At different positions there are four lines, kind and position for
    // each.
    if (punchKey && punchText && CFStringCompare(stapleText, punchText, 0) == kCFCompareEqualTo) {
      CFStringRef staple = lines->copyText(stapleKey), punch = lines->copyText(punchKey);
      lines->take(CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@, %@"), staple, punch));
      CFRelease(staple);
      CFRelease(punch);
      // Cleared so that the punch block below does not add the punch a second time.
      punchKey = punchPosition = nullptr;
    } else {
      lines->addText(stapleKey);
    }
    if (punchText) CFRelease(punchText);
    // The position follows the kind in both branches, and its reference passes to lines, so it is
    // not released here as punchText is.
    lines->take(stapleText);
  }
  if (punchKey) {
    lines->addText(punchKey);
    lines->addText(punchPosition);
  }
  // NULL when the option has no Z-fold or its code is unknown, which adds nothing.
  lines->addText(zFoldKey);
}

void addFinishing(const _PaperOutputContext* c, Lines* lines) {
  // Remembered so that the end of the function can tell whether the option produced a line.
  const size_t before = lines->count();
  switch (c->FinishingOptions) {
    case kFinishingNone:
      lines->addText(CFSTR("None"));
      break;
    case kFinishingBookletMaker:
      lines->addText(CFSTR("WobraBind"));
      break;
    case kFinishingBind:
      lines->addText(keyFor(kBindTexts, c->FinishingBindValue));
      break;
    case kFinishingCustom: {
      CFStringRef label = lines->copyText(CFSTR("CustomFinishing"));
      // A NULL FinishingCustom must not reach %@, which would print it as "(null)".
      lines->take(CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@%@"), label,
                                           c->FinishingCustom ? c->FinishingCustom : CFSTR("")));
      CFRelease(label);
      break;
    }
    case kFinishingTriFold:
    case kFinishingFold:
      lines->addText(keyFor(kFoldTexts, c->FinishingFoldValue));
      break;
    case kFinishingBookletFold:
      lines->addText(keyFor(kBookletFoldTexts, c->FinishingFoldValue));
      break;
    case kFinishingCoilPunch:
      lines->addText(keyFor(kCoilPunchTexts, c->FinishingCoilPunchValue));
      break;
    default:
      // Takes the staple, punch and Z-fold options, alone or combined, and also any option not
      // listed above, for which it adds nothing.
      addStaplePunchAndZFold(c, lines);
      break;
  }
  // An option or value code without a text ends here, so the summary opens with a finishing line
  // even for codes the tables do not know.
  if (lines->count() == before) lines->addText(CFSTR("PrinterDefault"));
}

void addPads(const _PaperOutputContext* c, Lines* lines) {
  if (!c->padsEnabled) return;
  // These lines are not localized.
  CFStringRef line = nullptr;
  // A count left to the printer is not shown as a number. With only the pages left to the printer
  // and 5 pads the line is "5 Pads"; with neither left to it and 50 pages it is "5 Pads, 50 Pages
  // Per Pad".
  if (c->padsCountDefault && c->pagesPerPadDefault)
    line = CFSTR("Pads Enabled");
  else if (c->padsCountDefault)
    line = CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%d Pages Per Pad"), c->PagesPerPads);
  else if (c->pagesPerPadDefault)
    line = CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%d Pads"), c->NoOfPads);
  else
    line = CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%d Pads, %d Pages Per Pad"), c->NoOfPads,
                                    c->PagesPerPads);
  lines->take(line);
}

void addSquareFold(const _PaperOutputContext* c, Lines* lines) {
  if (!c->squareFoldEnabled) return;
  CFStringRef setting = nullptr;
  int step = 0;
  // The two ends and the middle of the scale are shown as words, the steps between them as the
  // numbers 1 and -1.
  switch (c->FinishingSquareFoldValue) {
    case kSquareFoldMoreSquare: setting = CFSTR("MoreSquare"); break;
    case kSquareFoldMore: step = 1; break;
    case kSquareFoldNormal: setting = CFSTR("Normal"); break;
    case kSquareFoldLess: step = -1; break;
    case kSquareFoldLessSquare: setting = CFSTR("LessSquare"); break;
    // Leaves before the label is copied, so an unknown code gives no line and there is nothing to
    // release.
    default: return;
  }
  CFStringRef label = lines->copyText(CFSTR("SquareFold"));
  if (setting) {
    CFStringRef text = lines->copyText(setting);
    lines->take(CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@: %@"), label, text));
    CFRelease(text);
  } else {
    lines->take(CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@: %d"), label, step));
  }
  CFRelease(label);
}

void addTrim(const _PaperOutputContext* c, Lines* lines) {
  if (!c->trimEnabled) return;
  // Any unit other than millimetres is taken as inches: a length of 8.5 becomes 8.5 x 25.4 and is
  // shown as 215.90 mm.
  double millimetres = c->trimUnits == kTrimUnitsMillimetres ? c->trimLength : c->trimLength * 25.4;
  CFStringRef label = lines->copyText(CFSTR("TrimmedLength"));
  lines->take(CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@ %3.2f mm"), label, millimetres));
  CFRelease(label);
}

}  // namespace

// The order of the calls below is the order of the lines in the text. The Lines object owns every
// piece until it goes out of scope; only the joined string passes to the caller.
OSStatus CreateFinishingString(_PaperOutputContext* context, CFStringRef* out) {
  // Checked before the context so that *out can be set to NULL before any other failure is
  // answered.
  if (!out) return paramErr;
  *out = nullptr;
  if (!context) return paramErr;
  Lines lines(context->bundle);
  addFinishing(context, &lines);
  if (context->BookletLayout == kBookletLayoutOn) lines.addText(CFSTR("Booklet Layout"));
  if (context->FinishingSlipSheet == kSlipSheetOn) lines.addText(CFSTR("SlipSheet"));
  CFStringRef offsetKey = keyFor(kOffsetTexts, context->FinishingOffset);
  // Unlike the booklet, slip sheet, pads, fold and trim lines, this one does not depend on a
  // setting being on; an unknown offset code reads as the printer's default.
  lines.addJoined(CFSTR("Offset"), offsetKey ? offsetKey : CFSTR("PrinterDefault"));
  addPads(context, &lines);
  addSquareFold(context, &lines);
  addTrim(context, &lines);
  *out = lines.createJoined();
  return *out ? noErr : paramErr;
}
