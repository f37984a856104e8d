// The stock record: initial values, setters and their side effects, string
// ownership, assignment, equality and the reset per job context.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "stock/Stock.h"
#include "stock/StockFixtures.h"

namespace {

using stocktest::fullStock;
using stocktest::describe;
using stocktest::kUnset;
using stocktest::makeString;

// The coating type is the one code that starts with a value, 1; the other numbers start unset and
// the texts empty.
const char* const kDefaultText =
    "size=unset width=unset length=unset type=unset customType=\"\" color=unset customColor=\"\" modulus=unset "
    "punched=unset weight=unset description=\"\" sidesCoated=unset coatingType=1 finish=unset grain=unset "
    "customName=\"\" customNameOnly=0 comment=\"\" source=unset";

TEST(StockRecord, NewStockHoldsTheInitialValues) {
  Stock stock;
  EXPECT_EQ(describe(stock), kDefaultText);
  // A null dictionary must give the same record as no dictionary. The cast selects the constructor
  // that takes one.
  EXPECT_EQ(describe(Stock(static_cast<CFDictionaryRef>(nullptr))), kDefaultText);
}

// Setter sequences and the size, width, length, type and colour they leave.
enum class Field { Size, Width, Length, Type, Color };
struct Step {
  Field field;
  SInt32 value;
};
// The steps run in order on a new stock, and the five numbers are what it should hold after the
// last of them, not in between.
struct SetterCase {
  const char* name;
  std::vector<Step> steps;
  SInt32 size, width, length, type, color;
};
// Lets GoogleTest print the case's name in a failure instead of the raw bytes of the struct.
void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.name; }

class StockSetters : public ::testing::TestWithParam<SetterCase> {};

// Each of these setters may change fields other than its own, so all five values are checked
// whichever ones the steps touched.
TEST_P(StockSetters, SideEffectsFollowEachStep) {
  const SetterCase& c = GetParam();
  Stock stock;
  for (const Step& step : c.steps) {
    switch (step.field) {
      case Field::Size: stock.setSize(step.value); break;
      case Field::Width: stock.setWidth(step.value); break;
      case Field::Length: stock.setLength(step.value); break;
      case Field::Type: stock.setType(step.value); break;
      case Field::Color: stock.setColor(step.value); break;
    }
  }
  EXPECT_EQ(stock.size(), c.size);
  EXPECT_EQ(stock.width(), c.width);
  EXPECT_EQ(stock.length(), c.length);
  EXPECT_EQ(stock.type(), c.type);
  EXPECT_EQ(stock.color(), c.color);
}

// Order is what these cases pin down. Size 4 and then width 21000 ends as the custom size 75,
// while the width first and then size 4 ends with size 4 and no width. In the same way type 2
// turns colour 3 into 6, but a colour set after it stays. Setting an unset width does not make the
// size custom.
INSTANTIATE_TEST_SUITE_P(
    Sequences, StockSetters,
    ::testing::Values(
        SetterCase{"WidthMakesTheSizeCustom", {{Field::Size, 4}, {Field::Width, 21000}}, 75, 21000, kUnset, kUnset,
                   kUnset},
        SetterCase{"LengthMakesTheSizeCustom", {{Field::Size, 4}, {Field::Length, 29700}}, 75, kUnset, 29700, kUnset,
                   kUnset},
        SetterCase{"NamedSizeClearsTheDimensions",
                   {{Field::Width, 21000}, {Field::Length, 29700}, {Field::Size, 4}}, 4, kUnset, kUnset, kUnset,
                   kUnset},
        SetterCase{"CustomSizeKeepsTheDimensions", {{Field::Width, 21000}, {Field::Length, 29700}, {Field::Size, 75}},
                   75, 21000, 29700, kUnset, kUnset},
        SetterCase{"UnsetWidthLeavesTheSize", {{Field::Size, 4}, {Field::Width, kUnset}}, 4, kUnset, kUnset, kUnset,
                   kUnset},
        SetterCase{"UnsetSizeClearsTheDimensions", {{Field::Width, 21000}, {Field::Size, kUnset}}, kUnset, kUnset,
                   kUnset, kUnset, kUnset},
        SetterCase{"TransparencyMakesTheColourClear", {{Field::Color, 3}, {Field::Type, 2}}, kUnset, kUnset, kUnset, 2,
                   6},
        SetterCase{"ColourAfterTransparencyStays", {{Field::Type, 2}, {Field::Color, 1}}, kUnset, kUnset, kUnset, 2,
                   1},
        SetterCase{"OtherTypesLeaveTheColour", {{Field::Color, 3}, {Field::Type, 1}}, kUnset, kUnset, kUnset, 1, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The counts are the test's own reference plus one for each stock that holds the string.
TEST(StockRecord, StringSettersRetainTheNewAndReleaseTheOld) {
  auto first = makeString("Bond");
  auto second = makeString("Cover");
  {
    Stock stock;
    stock.setCustomName(first.get());
    EXPECT_EQ(stock.customName(), first.get()) << "the string is held, not copied";
    EXPECT_EQ(CFGetRetainCount(first.get()), 2);
    // Setting the held string again must leave exactly one reference, neither leaking one nor
    // freeing the string while it is in use.
    stock.setCustomName(first.get());
    EXPECT_EQ(CFGetRetainCount(first.get()), 2) << "the same string again changes nothing";
    stock.setCustomName(second.get());
    EXPECT_EQ(CFGetRetainCount(first.get()), 1);
    EXPECT_EQ(CFGetRetainCount(second.get()), 2);
    stock.setCustomName(nullptr);
    EXPECT_EQ(stock.customName(), second.get()) << "NULL is refused; no field is ever NULL";
    {
      // A copy takes its own reference, so the count is 3: the test, the stock and the copy. The
      // end of the block gives it back.
      Stock copy(stock);
      EXPECT_EQ(copy.customName(), second.get()) << "copies share the strings";
      EXPECT_EQ(CFGetRetainCount(second.get()), 3);
    }
    EXPECT_EQ(CFGetRetainCount(second.get()), 2);
  }
  EXPECT_EQ(CFGetRetainCount(second.get()), 1) << "the destructor releases the strings";
}

TEST(StockRecord, EveryStringSetterStoresItsField) {
  auto text = makeString("text");
  // Each setter is paired with its getter. A setter that wrote to another field would leave its
  // own getter without this string.
  const std::vector<std::pair<void (Stock::*)(CFStringRef), CFStringRef (Stock::*)() const>> fields = {
      {&Stock::setCustomType, &Stock::customType},   {&Stock::setCustomColor, &Stock::customColor},
      {&Stock::setDescription, &Stock::description}, {&Stock::setCustomName, &Stock::customName},
      {&Stock::setComment, &Stock::comment}};
  for (const auto& [setter, getter] : fields) {
    Stock stock;
    (stock.*setter)(text.get());
    EXPECT_EQ((stock.*getter)(), text.get());
  }
}

TEST(StockAssignment, CopiesEveryField) {
  Stock source = fullStock();
  Stock target;
  // Assignment goes through setters with side effects, so their order counts: a size set after the
  // dimensions would clear them unless it is custom, and a type of 2 set after the colour would
  // overwrite it.
  target = source;
  EXPECT_EQ(describe(target), describe(source));
  EXPECT_EQ(target.customName(), source.customName()) << "strings are shared";
  EXPECT_TRUE(target == source);
}

// The target starts with dimensions of its own, and none of them may survive beside a named size.
TEST(StockAssignment, NamedSizeOntoACustomSizeClearsTheDimensions) {
  Stock named;
  named.setSize(4);
  Stock target = fullStock();
  target = named;
  EXPECT_EQ(target.size(), 4);
  EXPECT_EQ(target.width(), kUnset);
  EXPECT_EQ(target.length(), kUnset);
}

TEST(StockAssignment, TransparencyReadFromADictionaryComesOutClear) {
  // The reader stores type 2 with colour 1 as it finds them; assignment goes
  // through the setters, so the copy's colour is clear.
  stocktest::Owned<CFMutableDictionaryRef> dict(stocktest::makeDict({stocktest::num("Type", 2), stocktest::num("Color", 1)}));
  Stock read(dict.get());
  // The premise of the test: the reader kept colour 1 beside type 2. Were it already 6, the
  // comparison below would prove nothing.
  ASSERT_EQ(read.color(), 1);
  Stock target;
  target = read;
  EXPECT_EQ(target.color(), 6);
  Stock copied(read);
  // So copying and assigning differ for this one record: the copy keeps 1, the assigned stock gets
  // 6.
  EXPECT_EQ(copied.color(), 1) << "the copy constructor copies fields as they stand";
}

TEST(StockAssignment, SelfAssignmentChangesNothing) {
  Stock stock = fullStock();
  auto name = makeString("Own name");
  stock.setCustomName(name.get());
  const std::string before = describe(stock);
  Stock& self = stock;
  stock = self;
  EXPECT_EQ(describe(stock), before);
  // One reference is the test's and one the stock's. Releasing before retaining could have freed a
  // string held by nobody else.
  EXPECT_EQ(CFGetRetainCount(name.get()), 2) << "the held string is neither released nor retained again";
}

// Equality: one change to the full stock, and whether the stocks still match.
struct EqualityCase {
  const char* name;
  // Applied to one of two equal stocks, so the result depends on this change alone.
  std::function<void(Stock&)> change;
  bool equal;
};
void PrintTo(const EqualityCase& c, std::ostream* os) { *os << c.name; }

class StockEquality : public ::testing::TestWithParam<EqualityCase> {};

// Compares in both directions, since equality has to give the same answer whichever stock is on
// the left.
TEST_P(StockEquality, ComparesNumbersExactlyAndTextsWithoutCase) {
  const EqualityCase& c = GetParam();
  Stock base = fullStock();
  Stock other = fullStock();
  c.change(other);
  EXPECT_EQ(base == other, c.equal);
  EXPECT_EQ(other == base, c.equal);
}

// Texts that differ just in case still match, but a longer or emptied text does not. Numbers match
// exactly, so a width or weight one unit off is enough to differ. The size case also clears the
// dimensions, because 4 is a named size, and the type case uses 4 and not 2 so that the colour is
// left alone.
INSTANTIATE_TEST_SUITE_P(
    Changes, StockEquality,
    ::testing::Values(
        EqualityCase{"Nothing", [](Stock&) {}, true},
        EqualityCase{"CustomNameCase", [](Stock& s) { s.setCustomName(CFSTR("bond")); }, true},
        EqualityCase{"CustomTypeCase", [](Stock& s) { s.setCustomType(CFSTR("DIVIDERS")); }, true},
        EqualityCase{"CustomColorCase", [](Stock& s) { s.setCustomColor(CFSTR("sand")); }, true},
        EqualityCase{"DescriptionCase", [](Stock& s) { s.setDescription(CFSTR("heavy")); }, true},
        EqualityCase{"CommentCase", [](Stock& s) { s.setComment(CFSTR("SHELF 3")); }, true},
        EqualityCase{"CustomNameText", [](Stock& s) { s.setCustomName(CFSTR("Bonds")); }, false},
        EqualityCase{"CommentEmptied", [](Stock& s) { s.setComment(CFSTR("")); }, false},
        EqualityCase{"Source", [](Stock& s) { s.setSource(3); }, false},
        EqualityCase{"SourceUnset", [](Stock& s) { s.setSource(kUnset); }, false},
        EqualityCase{"Size", [](Stock& s) { s.setSize(4); }, false},
        EqualityCase{"Width", [](Stock& s) { s.setWidth(21001); }, false},
        EqualityCase{"Length", [](Stock& s) { s.setLength(29701); }, false},
        EqualityCase{"Type", [](Stock& s) { s.setType(4); }, false},
        EqualityCase{"Color", [](Stock& s) { s.setColor(1); }, false},
        EqualityCase{"Modulus", [](Stock& s) { s.setModulus(3); }, false},
        EqualityCase{"Punched", [](Stock& s) { s.setPunched(1); }, false},
        EqualityCase{"Weight", [](Stock& s) { s.setWeight(121); }, false},
        EqualityCase{"SidesCoated", [](Stock& s) { s.setSidesCoated(3); }, false},
        EqualityCase{"CoatingType", [](Stock& s) { s.setCoatingType(5); }, false},
        EqualityCase{"Finish", [](Stock& s) { s.setFinish(1); }, false},
        EqualityCase{"Grain", [](Stock& s) { s.setGrain(1); }, false},
        EqualityCase{"CustomNameOnly", [](Stock& s) { s.setCustomNameOnly(false); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The reset per job context: what it clears and what it keeps.
struct ResetCase {
  JobContext context;
  // The value expected after the reset, the one field here that depends on the context.
  SInt32 punched;
};
class DefaultStockReset : public ::testing::TestWithParam<ResetCase> {};

// Starts from a stock with its fields filled in, so a field that the reset misses shows up in the
// text.
TEST_P(DefaultStockReset, ClearsTheAttributesAndKeepsTheRest) {
  Stock stock = fullStock();
  DefaultStock(&stock, GetParam().context);
  // Coating type, finish, grain, comment and source keep the full stock's values, although the
  // coated sides next to them are cleared. The custom-name-only flag goes back to 0 together with
  // the name.
  const std::string expected =
      "size=unset width=unset length=unset type=unset customType=\"\" color=unset customColor=\"\" modulus=unset "
      "punched=" +
      stocktest::numberText(GetParam().punched) +
      " weight=unset description=\"\" sidesCoated=unset coatingType=4 finish=3 grain=2 customName=\"\" "
      "customNameOnly=0 comment=\"Shelf 3\" source=10";
  EXPECT_EQ(describe(stock), expected);
}

// Context 0 sets punched to 1, which is the code for no holes, while contexts 2, 3 and 4 leave it
// unset.
INSTANTIATE_TEST_SUITE_P(Contexts, DefaultStockReset,
                         ::testing::Values(ResetCase{0, 1}, ResetCase{2, kUnset}, ResetCase{3, kUnset},
                                           ResetCase{4, kUnset}),
                         [](const auto& info) { return "JobContext" + std::to_string(info.param.context); });

}  // namespace
