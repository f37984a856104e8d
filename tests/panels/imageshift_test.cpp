// The image-shift record: its units, dictionary form, field states and
// summary; the setup dialog and its reduced variant driven by the robot
// from the product's own nib; the panel group's ticket synchronisation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/ImageShift.h"
#include "panels/ImageShiftDialog.h"
#include "platform/print.h"
#include "platform/robot.h"
#include "services/TicketAccess.h"
#include "support/NumberDictionary.h"
#include "support/ProductFixture.h"

namespace {

using testsupport::numberDictionary;

using producttest::take;
using shelltest::Owned;
using shelltest::ScopedEnv;

// Checks the image-shift record from plain arithmetic up to the dialogs. Offsets live in the
// record as hundredths of an inch or tenths of a millimetre, and in the dictionary as hundredths
// of a millimetre, so the early tests settle the conversions that the later ones rely on. The
// dialog tests share a fixture holding a ticket, a context and a record; robot steps are queued
// first, then the modal call plays them and writes into the record. The last test passes a record
// through the ticket and back, and also reads paper size and duplex from separate ticket entries.
constexpr SInt32 kUnset = kSettingMapUnsetValue;

// Initialising first gives the fields not passed in, such as valid, paperSize and duplex, their
// starting values. Without it the zeroed record would have valid false, and writing it would give
// no dictionary at all.
_IS_Options record(SInt32 option, bool inches, SInt32 x1, SInt32 y1, SInt32 x2, SInt32 y2) {
  _IS_Options o{};
  ImageShiftInitialize(nullptr, nullptr, &o);
  o.option = option;
  o.inches = inches;
  o.X1 = x1;
  o.Y1 = y1;
  o.X2 = x2;
  o.Y2 = y2;
  return o;
}

// The number under key; a missing one reads as -12345, which no case expects.
SInt32 numberAt(CFDictionaryRef dict, const char* key) { return testsupport::numberIn(dict, key); }


// ---- Units -------------------------------------------------------------------

struct ConversionCase {
  // Becomes the last part of the generated test name, so it must be unique in the table and hold
  // only letters, digits or underscores, as GoogleTest requires.
  const char* name;
  // A plain function pointer lets one test body cover every conversion in either direction.
  SInt32 (*convert)(SInt32);
  SInt32 in;
  SInt32 out;
};

// Each table row becomes a test of its own, so a failing conversion is reported by its name and
// doesn't hide the rows after it.
class ImageShiftUnits : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ImageShiftUnits, ConvertsWithTheRoundingOfEachUnit) {
  EXPECT_EQ(GetParam().convert(GetParam().in), GetParam().out);
}

// Conversions involving inches round to the nearest unit with halves away from zero: 101
// hundredths of an inch are 2565.4, stored as 2565, and 2565 / 25.4 = 100.98 reads back as 101.
// Dictionary to millimetres truncates instead, so 1239 gives 123 and -1239 gives -123. Results too
// large for 32 bits stay at the limit rather than wrapping round.
INSTANTIATE_TEST_SUITE_P(
    Table, ImageShiftUnits,
    ::testing::Values(
        ConversionCase{"InchToDictionary101", ImageShiftInchesToDictionary, 101, 2565},
        ConversionCase{"DictionaryToInch2565", ImageShiftDictionaryToInches, 2565, 101},
        ConversionCase{"InchToDictionary100", ImageShiftInchesToDictionary, 100, 2540},
        ConversionCase{"NegativeInchToDictionary", ImageShiftInchesToDictionary, -101, -2565},
        ConversionCase{"NegativeDictionaryToInch", ImageShiftDictionaryToInches, -2565, -101},
        ConversionCase{"DictionaryToInchJustBelowHalf", ImageShiftDictionaryToInches, 12, 0},
        ConversionCase{"DictionaryToInchJustAboveHalf", ImageShiftDictionaryToInches, 13, 1},
        ConversionCase{"MillimetreToDictionary", ImageShiftMillimetresToDictionary, 123, 1230},
        ConversionCase{"DictionaryToMillimetre", ImageShiftDictionaryToMillimetres, 1230, 123},
        ConversionCase{"DictionaryToMillimetreDropsTheFraction", ImageShiftDictionaryToMillimetres, 1239, 123},
        ConversionCase{"NegativeDictionaryToMillimetreTowardsZero", ImageShiftDictionaryToMillimetres, -1239, -123},
        ConversionCase{"InchToMillimetre", ImageShiftInchesToMillimetres, 100, 254},
        ConversionCase{"InchToMillimetreHalfUp", ImageShiftInchesToMillimetres, 25, 64},          // 63.5
        ConversionCase{"InchToMillimetreHalfDown", ImageShiftInchesToMillimetres, -25, -64},      // -63.5
        ConversionCase{"MillimetreToInchMaximum", ImageShiftMillimetresToInches, 4320, 1701},     // 1700.79
        ConversionCase{"MillimetreToInchNegative", ImageShiftMillimetresToInches, -254, -100},
        ConversionCase{"HugeInchHeldAt32Bits", ImageShiftInchesToDictionary, INT32_MAX, INT32_MAX},
        ConversionCase{"HugeNegativeMillimetreHeld", ImageShiftMillimetresToDictionary, INT32_MIN, INT32_MIN}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Dictionary form ---------------------------------------------------------

TEST(ImageShiftDictionary, WritesHundredthsOfAMillimetreInKeyOrder) {
  // Offsets of mixed sign and a zero: -100 hundredths of an inch become -100 * 25.4 = -2540, and
  // 50 become 1270. The zero X2 must still be written as a key.
  _IS_Options o = record(kImageShiftIndependent, true, 101, -100, 0, 50);
  Owned<CFMutableDictionaryRef> d(ImageShiftCreateTicketFromOptions(&o, 0));
  ASSERT_TRUE(d);
  EXPECT_EQ(numberAt(d, "Option"), 1);
  EXPECT_EQ(numberAt(d, "Inches"), 1);
  EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("FullPrecision")), kCFBooleanTrue);
  EXPECT_EQ(numberAt(d, "X1"), 2565);
  EXPECT_EQ(numberAt(d, "Y1"), -2540);
  EXPECT_EQ(numberAt(d, "X2"), 0);
  EXPECT_EQ(numberAt(d, "Y2"), 1270);
  // The order of the keys is part of the expected form. CFDictionary in general promises no order,
  // so this comparison relies on the dictionary handing keys back in the order they were added.
  std::vector<const void*> keys(CFDictionaryGetCount(d));
  CFDictionaryGetKeysAndValues(d, keys.data(), nullptr);
  std::vector<std::string> names;
  for (const void* k : keys) names.push_back(shelltest::utf8(static_cast<CFStringRef>(k)));
  EXPECT_EQ(names, (std::vector<std::string>{"Option", "Inches", "FullPrecision", "X1", "Y1", "X2", "Y2"}));
}

// A null result means there is nothing to store. The offsets of 10 show that an unset option alone
// is enough to suppress the dictionary, and the last call shows that a null record is accepted.
TEST(ImageShiftDictionary, NothingForAnInvalidRecordOrOneWithoutOption) {
  _IS_Options noOption = record(kUnset, true, 10, 10, 10, 10);
  EXPECT_EQ(ImageShiftCreateTicketFromOptions(&noOption, 0), nullptr);
  _IS_Options invalid = record(kImageShiftMirrorX, true, 10, 10, 10, 10);
  invalid.valid = false;
  EXPECT_EQ(ImageShiftCreateTicketFromOptions(&invalid, 4), nullptr);
  EXPECT_EQ(ImageShiftCreateTicketFromOptions(nullptr, 0), nullptr);
}

// Values survive because the dictionary's step is finer than either record unit. In inches, -123
// is written as -3124 (from -3124.2) and read as -122.99, which rounds back to -123; in tenths of
// a millimetre it is simply -1230 and back.
TEST(ImageShiftDictionary, RoundTripsInBothUnits) {
  for (bool inches : {true, false}) {
    _IS_Options o = record(kImageShiftMirrorXTandemY, inches, 101, -123, 1700, -1433);
    Owned<CFMutableDictionaryRef> d(ImageShiftCreateTicketFromOptions(&o, 0));
    _IS_Options back{};
    // Marker values that the read has to leave alone, since the dictionary carries neither paper
    // size nor duplex.
    back.paperSize = 42;
    back.duplex = 3;
    ImageShiftSetOptionsFromTicket(&back, d);
    EXPECT_TRUE(back.valid);
    EXPECT_EQ(back.option, kImageShiftMirrorXTandemY);
    EXPECT_EQ(back.inches, inches);
    EXPECT_EQ(std::vector<SInt32>({back.X1, back.Y1, back.X2, back.Y2}), std::vector<SInt32>({101, -123, 1700, -1433}))
        << (inches ? "inches" : "millimetres");
    EXPECT_EQ(back.paperSize, 42);  // not part of the form
    EXPECT_EQ(back.duplex, 3);
  }
}

// FullPrecision decides how offsets are read. Without it X1 = 50 is taken as it stands; treated as
// hundredths of a millimetre it would come out as 50 / 25.4, about 2. The missing Inches key reads
// as true and the missing Y2 as 0.
TEST(ImageShiftDictionary, WithoutFullPrecisionTheOffsetsAreInTheRecordsUnits) {
  Owned<CFMutableDictionaryRef> d(numberDictionary({{"Option", 1}, {"X1", 50}}));
  _IS_Options o{};
  ImageShiftSetOptionsFromTicket(&o, d);
  EXPECT_TRUE(o.valid);
  EXPECT_TRUE(o.inches);
  EXPECT_EQ(o.option, 1);
  EXPECT_EQ(o.X1, 50);  // 0.50 in
  EXPECT_EQ(o.Y2, 0);
  // A "FullPrecision" that is not true changes nothing either.
  CFDictionarySetValue(d.get(), CFSTR("FullPrecision"), kCFBooleanFalse);
  ImageShiftSetOptionsFromTicket(&o, d);
  EXPECT_EQ(o.X1, 50);
}

TEST(ImageShiftDictionary, AMissingDictionaryReadsAsTheDefaults) {
  // Every field starts away from its default, so each expectation below proves that the read
  // overwrote it rather than left it.
  _IS_Options o = record(5, false, 1, 2, 3, 4);
  o.valid = false;
  ImageShiftSetOptionsFromTicket(&o, nullptr);
  EXPECT_TRUE(o.valid);
  EXPECT_EQ(o.option, kUnset);
  EXPECT_TRUE(o.inches);
  EXPECT_EQ(std::vector<SInt32>({o.X1, o.Y1, o.X2, o.Y2}), std::vector<SInt32>({0, 0, 0, 0}));
  // A key that is not a number counts as missing.
  Owned<CFMutableDictionaryRef> d(numberDictionary({{"Inches", 0}}));
  // A string "1" under Option must not be converted to a number. The numeric Inches beside it is
  // still honoured, so one unusable key doesn't discard the others.
  CFDictionarySetValue(d.get(), CFSTR("Option"), CFSTR("1"));
  ImageShiftSetOptionsFromTicket(&o, d);
  EXPECT_EQ(o.option, kUnset);
  EXPECT_FALSE(o.inches);
}

// ---- Field states and side 2 ------------------------------------------------

struct StateCase {
  // The option and duplex are the inputs, and states is the full set of flags expected for them.
  SInt32 option;
  SInt32 duplex;
  ImageShiftFieldStates states;
};

// Side 2 fields are enabled only where the option leaves that offset free: mirroring or tandeming
// X alone keeps Y2 editable, and the other way round. Independent frees both unless duplex is 1,
// the one-sided value; an unset duplex counts as two-sided. With no option only the changed flag
// is set, while the unknown option 11 clears that as well.
TEST(ImageShiftFields, EachOptionEnablesItsOffsets) {
  const StateCase cases[] = {
      {kUnset, 2, {false, false, false, true}},
      {kImageShiftIndependent, 2, {true, true, true, true}},
      {kImageShiftIndependent, 1, {true, false, false, true}},
      {kImageShiftIndependent, kUnset, {true, true, true, true}},
      {2, 2, {true, false, false, true}},
      {kImageShiftMirrorBoth, 2, {true, false, false, true}},
      {kImageShiftMirrorXTandemY, 3, {true, false, false, true}},
      {kImageShiftMirrorYTandemX, 2, {true, false, false, true}},
      {kImageShiftTandemBoth, 2, {true, false, false, true}},
      {kImageShiftMirrorX, 2, {true, false, true, true}},
      {kImageShiftTandemX, 2, {true, false, true, true}},
      {kImageShiftMirrorY, 2, {true, true, false, true}},
      {kImageShiftTandemY, 1, {true, true, false, true}},
      {11, 2, {false, false, false, false}},
  };
  for (const StateCase& c : cases) {
    ImageShiftFieldStates s = ImageShiftFieldStatesFor(c.option, c.duplex);
    EXPECT_EQ(std::vector<bool>({s.side1, s.x2, s.y2, s.changed}),
              std::vector<bool>({c.states.side1, c.states.x2, c.states.y2, c.states.changed}))
        << "option " << c.option << " duplex " << c.duplex;
  }
}

// An option rewrites only the side 2 offsets it governs: mirroring negates the side 1 value and
// tandem copies it. Option 3 turns (7, 8) into (-25, 8), because X is mirrored and Y is left
// alone. Independent and the unset option touch neither.
TEST(ImageShiftFields, Side2FollowsSide1ByTheOption) {
  struct Case {
    SInt32 option;
    SInt32 x2, y2;
  };
  // Side 1 is (25, -10), side 2 starts at (7, 8).
  const Case cases[] = {{2, -25, 10},  {5, -25, 10}, {3, -25, 8},  {4, 7, 10}, {6, -25, -10}, {7, 25, 10},
                        {8, 25, 8},    {9, 7, -10},  {10, 25, -10}, {1, 7, 8},  {kUnset, 7, 8}};
  for (const Case& c : cases) {
    // Reset for each case, so that a coordinate left alone is recognisable by its 7 or 8 and
    // nothing carries over from the case before.
    SInt32 x2 = 7, y2 = 8;
    ImageShiftApplyOption(c.option, 25, -10, &x2, &y2);
    EXPECT_EQ(std::make_pair(x2, y2), std::make_pair(c.x2, c.y2)) << "option " << c.option;
  }
}

// ---- Summary -----------------------------------------------------------------

class ImageShiftSummary : public producttest::ProductTest {};

// The unit picks both scale and decimals: 25 shows as 0.25 in, 123 as 12.3 mm.
TEST_F(ImageShiftSummary, ShowsTheOffsetsInTheUsersNumberFormat) {
  _IS_Options inches = record(1, true, 25, -10, 0, 1700);
  EXPECT_EQ(take(CopyImageShiftSummary(bundle_, &inches, 0)),
            "Side 1: X: 0.25 in, Y: -0.10 in\nSide 2: X: 0.00 in, Y: 17.00 in");
  // Option 3 would derive X2 as -123, yet the summary is expected to show the stored -4320 as
  // -432.0 mm. The summary prints side 2 as it stands in the record and doesn't apply the option
  // again.
  _IS_Options millimetres = record(3, false, 123, 0, -4320, 5);
  {
    // The German locale holds for this block only. The same record is formatted again afterwards,
    // so a number format remembered from the first call would fail there.
    ScopedEnv german("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(take(CopyImageShiftSummary(bundle_, &millimetres, 0)),
              "Side 1: X: 12,3 mm, Y: 0,0 mm\nSide 2: X: -432,0 mm, Y: 0,5 mm");
  }
  EXPECT_EQ(take(CopyImageShiftSummary(bundle_, &millimetres, 0)),
            "Side 1: X: 12.3 mm, Y: 0.0 mm\nSide 2: X: -432.0 mm, Y: 0.5 mm");
}

// The last argument selects the wording: 0 names the printer's default and 4 the job's setting. An
// invalid record reads like one without an option, even though its option is 1.
TEST_F(ImageShiftSummary, WithoutOptionTheDefaultOfTheContext) {
  _IS_Options o = record(kUnset, true, 25, 0, 0, 0);
  EXPECT_EQ(take(CopyImageShiftSummary(bundle_, &o, 0)), "Printer Default");
  EXPECT_EQ(take(CopyImageShiftSummary(bundle_, &o, 4)), "Use Job Setting");
  o.option = 1;
  o.valid = false;
  EXPECT_EQ(take(CopyImageShiftSummary(bundle_, &o, 4)), "Use Job Setting");
  EXPECT_EQ(UpdateImageShiftSummary(bundle_, nullptr, &o, 0), paramErr);
  // The control here is not a real one, so the null bundle has to be rejected before the control
  // is used.
  EXPECT_EQ(UpdateImageShiftSummary(nullptr, reinterpret_cast<ControlRef>(1), &o, 0), paramErr);
}

// ---- The dialogs -----------------------------------------------------------

const robot::Target kOK{'VPDE', kISOKButtonID};
// Targets are built from the product's own control IDs, so the robot finds controls by identity
// and not by position or title.
const robot::Target kCancel{'VPDE', kISCancelButtonID};
const robot::Target kDefaults{'VPDE', kISDefaultsButtonID};
const robot::Target kPopup{'VPDE', kISOptionPopupID};
const robot::Target kX1{'VPDE', kISX1FieldID};
const robot::Target kY1{'VPDE', kISY1FieldID};
const robot::Target kX2{'VPDE', kISX2FieldID};
const robot::Target kY2{'VPDE', kISY2FieldID};
const robot::Target kX1Arrows{'VPDE', kISX1ArrowsID};
const robot::Target kX2Arrows{'VPDE', kISX2ArrowsID};
const robot::Target kY2Arrows{'VPDE', kISY2ArrowsID};
const robot::Target kInch{'VPDE', kISInchRadioID};
const robot::Target kMillimetre{'VPDE', kISMillimetreRadioID};
const robot::Target kPlexText{'VPDE', kISPlexTextID};

// GoogleTest builds a new fixture for each test, so the ticket and the record start fresh every
// time. Within a test they persist from one run to the next, and several tests depend on that.
class ImageShiftDialogTest : public producttest::ProductTest {
 protected:
  // The base class comes first because it supplies the bundle. The context only borrows the bundle
  // and ticket; the fixture remains responsible for releasing the ticket.
  void SetUp() override {
    ProductTest::SetUp();
    ASSERT_EQ(PMTicketCreate(nullptr, CFSTR("PMPrintSettingsTicket"), CFSTR("test"), &ticket_), noErr);
    context_.bundle = bundle_;
    context_.ticket = ticket_;
  }
  void TearDown() override {
    PMTicketRelease(ticket_);
    ProductTest::TearDown();
  }
  // The steps must be queued before the dialog opens, because the modal call doesn't return until
  // the dialog is closed; they should therefore end with OK or Cancel. The window name chooses the
  // dialog as well as the queue, and the reduced dialog takes no plex, so that argument is ignored
  // for it. result_ is cleared so that an earlier run's answer can't pass for this one: OK gives
  // 1, Cancel 2.
  OSStatus run(robot::Steps steps, JobContext jobContext, long plex, const char* window = "ImageShift") {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot.queue(window, std::move(steps));
    result_ = 0;
    if (std::string(window) == "ImageShift")
      return RunModalImageShiftDialog(1, jobContext, &context_, &options_, 204, plex, &result_);
    return RunModalMiniImageShiftDialog(jobContext, &context_, &options_, 204, &result_);
  }

  PMTicketRef ticket_ = nullptr;
  _ImageShiftContext context_{};
  // Starts without an option, as a job that has never used image shift would.
  _IS_Options options_ = record(kUnset, true, 0, 0, 0, 0);
  short result_ = 0;
};

// The two arrow clicks cancel out, leaving X1 at 25. Side 2 is derived while the dialog is open,
// so X2 already shows -0.25 although its field is disabled, and OK stores (25, -10) with (-25,
// 10).
TEST_F(ImageShiftDialogTest, MirrorBothStoresTheMirroredSide2AndDisablesIt) {
  auto steps = robot::Steps()
                   .choose(kPopup, "Mirror Both")
                   .type(kX1, "0.25")
                   .type(kY1, "-0.10")
                   .click(kX1Arrows, 20)
                   .click(kX1Arrows, 21)
                   .expectEnabled(kX1)
                   .expectEnabled(kX2, false)
                   .expectEnabled(kY2Arrows, false)
                   .expectText(kX2, "-0.25")
                   .snapshot(producttest::picturePath("ImageShift.png"))
                   .click(kOK);
  ASSERT_EQ(run(std::move(steps), 0, 2), noErr);
  EXPECT_EQ(result_, 1);
  EXPECT_EQ(options_.option, kImageShiftMirrorBoth);
  EXPECT_EQ(std::vector<SInt32>({options_.X1, options_.Y1, options_.X2, options_.Y2}),
            std::vector<SInt32>({25, -10, -25, 10}));
  EXPECT_EQ(options_.duplex, 2);
  EXPECT_EQ(options_.paperSize, 204);
}

// A stored option that the one-sided menu lacks is shown as the first item.
TEST_F(ImageShiftDialogTest, ASimplexJobOffersTwoOptionsAndDisablesSide2ForIndependent) {
  options_.option = kImageShiftMirrorBoth;  // not offered one-sided
  auto steps = robot::Steps()
                   .expectItems(kPopup, {"Printer Default", "Independent"})
                   .expectSelected(kPopup, "Printer Default")
                   .expectEnabled(kX1, false)
                   .expectText(kPlexText, "1-Sided")
                   .choose(kPopup, "Independent")
                   .expectEnabled(kX1)
                   .expectEnabled(kX2, false)
                   .expectEnabled(kY2, false)
                   .click(kOK);
  ASSERT_EQ(run(std::move(steps), 0, 1), noErr);
  EXPECT_EQ(options_.option, kImageShiftIndependent);

  // Pressing OK without touching anything stores what the popup shows, so the option that isn't
  // offered is replaced by the unset value and not silently kept.
  options_.option = kImageShiftMirrorBoth;
  ASSERT_EQ(run(robot::Steps().click(kOK), 0, 1), noErr);
  EXPECT_EQ(options_.option, kUnset);
}

// An unset plex makes the dialog look in the ticket. A missing entry and the value 4 both become
// duplex 1 with two menu items; 2 and 3 are taken over unchanged and offer all ten. The duplex
// reaches the record even though each run ends in Cancel.
TEST_F(ImageShiftDialogTest, WithoutAPlexTheTicketsDuplexingDecides) {
  struct Case {
    std::optional<SInt32> duplexing;
    SInt32 duplex;
    size_t items;
  };
  // The ticket is shared by all passes, so the case without an entry has to remove the key rather
  // than assume it is absent.
  for (const Case& c : {Case{std::nullopt, 1, 2}, Case{4, 1, 2}, Case{3, 3, 10}, Case{2, 2, 10}}) {
    if (c.duplexing)
      PMTicketSetSInt32(ticket_, CFSTR("test"), kPMDuplexingKey, *c.duplexing, false);
    else
      PMTicketReleaseItem(ticket_, kPMDuplexingKey);
    size_t count = 0;
    auto steps = robot::Steps()
                     .call("count the options",
                           [&count](WindowRef w) {
                             // The menu has to be counted while the window exists, hence a step
                             // inside the run. It writes to a local that outlives the modal call.
                             count = robot::menuItems(robot::menuOf(robot::findControl(w, kPopup))).size();
                           })
                     .click(kCancel);
    ASSERT_EQ(run(std::move(steps), 0, kUnset), noErr);
    EXPECT_EQ(result_, 2);
    EXPECT_EQ(options_.duplex, c.duplex);
    EXPECT_EQ(count, c.items);
  }
}

// 432.0 mm is 4320 tenths, which converts to 1700.79 and rounds to 1701, one above the limit, so
// the field shows 17.00 and not 17.01. Going back, 1.00 in becomes 254 tenths of a millimetre.
TEST_F(ImageShiftDialogTest, SwitchingUnitsConvertsAndClampsTheOffsets) {
  options_ = record(kImageShiftIndependent, false, 4320, 0, 0, 0);
  auto steps = robot::Steps()
                   .expectText(kX1, "432.0")
                   .click(kInch)
                   .expectValue(kMillimetre, 0)
                   .expectText(kX1, "17.00")
                   .type(kX1, "1.00")
                   .type(kY1, "0.25")
                   .click(kMillimetre)
                   .expectValue(kInch, 0)
                   .expectText(kX1, "25.4")
                   .expectText(kY1, "6.4")  // 63.5 tenths, halves away from zero
                   .click(kOK);
  ASSERT_EQ(run(std::move(steps), 0, 2), noErr);
  EXPECT_FALSE(options_.inches);
  EXPECT_EQ(options_.X1, 254);
  EXPECT_EQ(options_.Y1, 64);
}

// Defaults changes only what the dialog shows until OK is pressed: unit, offsets and option all
// survive the Cancel. Duplex and paper size are different, as they are written from the arguments
// whichever button closes the dialog.
TEST_F(ImageShiftDialogTest, DefaultsThenCancelChangesNothing) {
  options_ = record(kImageShiftMirrorX, false, 100, 200, -100, 50);
  const _IS_Options before = options_;
  auto steps = robot::Steps()
                   .click(kDefaults)
                   .expectSelected(kPopup, "Printer Default")
                   .expectText(kX1, "0.00")
                   .expectValue(kInch, 1)
                   .click(kCancel);
  ASSERT_EQ(run(std::move(steps), 0, 3), noErr);
  EXPECT_EQ(result_, 2);
  EXPECT_EQ(options_.option, before.option);
  EXPECT_EQ(options_.inches, before.inches);
  EXPECT_EQ(std::vector<SInt32>({options_.X1, options_.Y1, options_.X2, options_.Y2}),
            std::vector<SInt32>({100, 200, -100, 50}));
  // What the dialog was given is kept.
  EXPECT_EQ(options_.duplex, 3);
  EXPECT_EQ(options_.paperSize, 204);

  // Defaults then OK takes the defaults.
  ASSERT_EQ(run(robot::Steps().click(kDefaults).click(kOK), 0, 3), noErr);
  EXPECT_EQ(options_.option, kUnset);
  EXPECT_TRUE(options_.inches);
  EXPECT_EQ(options_.X1, 0);
  // Defaults clears the paper size too once OK confirms it, even though the dialog was opened with
  // 204.
  EXPECT_EQ(options_.paperSize, kUnset);
}

TEST_F(ImageShiftDialogTest, ThePaperSizeTextNamesTheSizeGivenAndThePrinterDefaultAfterDefaults) {
  // The expected name comes from the product's own text table, so the test follows its wording
  // instead of repeating it.
  const std::string letter = take(CopySettingMapText(bundle_, CFSTR("LetterStockSize")));
  const robot::Target paper{'VPDE', kISPaperSizeTextID};
  ASSERT_EQ(run(robot::Steps()
                    .expectText(paper, letter)  // the dialog is given size 204
                    .click(kDefaults)
                    .expectText(paper, "Printer Default")
                    .click(kCancel),
                0, 2),
            noErr);
}

// Job context 4 changes only the label of the first item; choosing it still stores the unset
// option. Tandem Y is picked first so that Defaults has something to undo.
TEST_F(ImageShiftDialogTest, OnAnExceptionPageTheFirstItemIsTheJobSetting) {
  auto steps = robot::Steps()
                   .expectSelected(kPopup, "Use Job Setting")
                   .choose(kPopup, "Tandem Y")
                   .click(kDefaults)
                   .expectSelected(kPopup, "Use Job Setting")
                   .click(kOK);
  ASSERT_EQ(run(std::move(steps), 4, 2), noErr);
  EXPECT_EQ(options_.option, kUnset);
}

// "-2" shows that decimals may be left out: it is read as -2.00 and stored as -200. The option
// stays as it was, and the record's duplex becomes 1, since this dialog edits side 1 alone.
TEST_F(ImageShiftDialogTest, TheReducedDialogEditsSide1AndTheUnits) {
  options_ = record(kImageShiftIndependent, true, 0, 0, 0, 0);
  auto steps = robot::Steps()
                   .type(kX1, "1.50")
                   .type(kY1, "-2")
                   .snapshot(producttest::picturePath("ImageShiftBackgroundForms.png"))
                   .click(kOK);
  ASSERT_EQ(run(std::move(steps), 0, 0, "ImageShiftBackgroundForms"), noErr);
  EXPECT_EQ(result_, 1);
  EXPECT_EQ(options_.option, kImageShiftIndependent);
  EXPECT_EQ(options_.X1, 150);
  EXPECT_EQ(options_.Y1, -200);
  EXPECT_EQ(options_.duplex, 1);
}

TEST_F(ImageShiftDialogTest, AMissingNibLeavesTheResultAndKeepsThePaperSize) {
  shelltest::TempDir empty;
  Owned<CFBundleRef> bare(shelltest::makeBundle(empty / "Bare", "", ""));
  // The context borrows this bundle, which holds no nib for the dialog to load. bare keeps it
  // alive until the test ends.
  context_.bundle = bare.get();
  // A value that neither button yields, so any write to the result on the failing path would be
  // noticed.
  result_ = 7;
  EXPECT_NE(RunModalImageShiftDialog(1, 0, &context_, &options_, 12, 2, &result_), noErr);
  EXPECT_EQ(result_, 7);
  // Paper size and duplex arrive in the record even when the dialog can't open.
  EXPECT_EQ(options_.paperSize, 12);
  EXPECT_EQ(options_.duplex, 2);
}

// ---- The panel group's ticket synchronisation ----------------------------------

TEST_F(ImageShiftDialogTest, SyncWritesOnlyARecordWithAnOptionAndReadsTheJobsPaperAndDuplex) {
  _ImageShiftContext group{};
  _IS_Options job{};
  // Given a context and a record, initialising ties them together: the context keeps a pointer to
  // job, so job must outlive its use by the group.
  ImageShiftInitialize(bundle_, &group, &job);
  EXPECT_EQ(group.options, &job);
  EXPECT_EQ(job.paperSize, 204);

  // Direction 0 writes to the ticket. With no option set the call still succeeds but adds no
  // entry, which the lookup below confirms as key not found.
  ASSERT_EQ(ImageShiftSync(&group, &job, 0, ticket_), noErr);
  CFDictionaryRef stored = nullptr;
  EXPECT_EQ(PMTicketGetCFDictionary(ticket_, kPMTopLevel, kPMTopLevel, kImageShiftJobKey, &stored), kPMKeyNotFound);

  // An option is what makes the record worth storing; X1 then goes out as 100 * 25.4 = 2540.
  job.option = kImageShiftTandemBoth;
  job.X1 = 100;
  ASSERT_EQ(ImageShiftSync(&group, &job, 0, ticket_), noErr);
  ASSERT_EQ(PMTicketGetCFDictionary(ticket_, kPMTopLevel, kPMTopLevel, kImageShiftJobKey, &stored), noErr);
  EXPECT_EQ(numberAt(stored, "X1"), 2540);
  CFStringRef client = nullptr;
  PMTicketGetClientID(ticket_, kImageShiftJobKey, &client);
  EXPECT_EQ(shelltest::utf8(client), "V");

  // Paper size and duplex have ticket entries of their own outside the image-shift dictionary.
  // Values other than those job was given show that the read takes them from there.
  Owned<CFMutableDictionaryRef> stock(numberDictionary({{"Size", 27}}));
  PMTicketSetCFDictionary(ticket_, CFSTR("test"), CFSTR("com.orvel.print.JobLevelStock"), stock, false);
  PMTicketSetSInt32(ticket_, CFSTR("test"), CFSTR("com.orvel.print.FinishingDuplex"), 3, false);
  // A separate zeroed record makes sure that what is read comes from the ticket and not from job,
  // which already holds the same option and X1.
  _IS_Options read{};
  // Direction 1 reads: 2540 turns back into 100, and the group remembers the ticket it was
  // synchronised with.
  ASSERT_EQ(ImageShiftSync(&group, &read, 1, ticket_), noErr);
  EXPECT_EQ(read.option, kImageShiftTandemBoth);
  EXPECT_EQ(read.X1, 100);
  EXPECT_EQ(read.paperSize, 27);
  EXPECT_EQ(read.duplex, 3);
  EXPECT_EQ(group.ticket, ticket_);
  ImageShiftTerminate(&group, &job);
}

}  // namespace
