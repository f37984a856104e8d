// Nib files: the XML reader (ui/NibFormat.h) and the C interface that turns
// a nib into windows, controls and menus (ui/Nib.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "platform/cf.h"
#include "platform/ui.h"
#include "platform/ui/Automation.h"
#include "platform/ui/NibFormat.h"
#include "platform/ui/ViewDrawing.h"
#include "platform/graphics/GraphicsTestSupport.h"

namespace fs = std::filesystem;
using ui::nib::BevelBehavior;
using ui::nib::Bounds;
using ui::nib::ClockType;
using ui::nib::ColumnType;
using ui::nib::ControlDesc;
using ui::nib::ControlSize;
using ui::nib::Kind;
using ui::nib::MenuDesc;
using ui::nib::NibDesc;
using ui::nib::parseNib;
using ui::nib::parseNibMemory;
using ui::nib::WindowDesc;
using ui::nib::WindowType;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// The path comes from __FILE__, so the fixtures are read from the source tree and that tree must
// be in place when the tests run. The three constants are built from one another and are
// initialised in the order written, so kFixtures has to stay first.
const fs::path kFixtures = fs::path(__FILE__).parent_path() / "fixtures";
const fs::path kBundle = kFixtures / "NibTest.bundle";
const fs::path kLproj = kBundle / "Contents/Resources/English.lproj";

// The parameter is an array of exactly five chars, four characters and the terminating zero, so a
// literal of another length does not compile. The first character lands in the top byte: "ok  "
// gives 0x6F6B2020. Going through unsigned char keeps a byte of 0x80 or more from being
// sign-extended over the bytes above it.
constexpr OSType fourCC(const char (&s)[5]) {
  return static_cast<OSType>(static_cast<unsigned char>(s[0])) << 24 |
         static_cast<OSType>(static_cast<unsigned char>(s[1])) << 16 |
         static_cast<OSType>(static_cast<unsigned char>(s[2])) << 8 | static_cast<unsigned char>(s[3]);
}

// The name passed here is what the reader puts in front of its messages, so the tests built on
// this helper expect errors of the form "Case.nib:<line>: ...".
bool parseText(const std::string& text, NibDesc& out, std::string& error) {
  return parseNibMemory(text.data(), text.size(), "Case.nib", out, error);
}

// Every control of a window by ID, with the ID of its parent (0 at the top).
struct Found {
  // Points into the children vectors of the WindowDesc that was walked. It dangles as soon as that
  // description is changed, moved or destroyed.
  const ControlDesc* control;
  SInt32 parent;
};
// Walks the tree depth first, handing each control's ID down as the parent of its children. The
// lambda is held in a std::function because it has to call itself by name.
std::map<SInt32, Found> byID(const WindowDesc& w) {
  std::map<SInt32, Found> out;
  std::function<void(const std::vector<ControlDesc>&, SInt32)> walk = [&](const std::vector<ControlDesc>& cs,
                                                                          SInt32 parent) {
    for (const auto& c : cs) {
      // Assignment through operator[] lets a later control with the same ID replace the earlier
      // one. A duplicate therefore shows up as a map smaller than expected, which the size check
      // in EveryKindWithItsParent notices.
      out[c.id] = {&c, parent};
      walk(c.children, c.id);
    }
  };
  walk(w.controls, 0);
  return out;
}

// ---------------------------------------------------------------------------
// The reader on the fixture that holds every kind.

class EverythingNib : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so the tests below may use window
  // and controls without checking them again.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(parseNib((kLproj / "Everything.nib").string(), nib, error)) << error;
    window = nib.findWindow("Everything");
    ASSERT_NE(window, nullptr);
    controls = byID(*window);
  }
  // A missing ID is recorded as a failure, and the test then carries on with a default ControlDesc
  // instead of dereferencing the end iterator. That default is static because the function returns
  // a reference to it.
  const ControlDesc& control(SInt32 id) {
    auto it = controls.find(id);
    EXPECT_NE(it, controls.end()) << "no control " << id;
    static const ControlDesc none;
    return it == controls.end() ? none : *it->second.control;
  }

  // Owns everything that window and controls point into, so a test must not change it once SetUp
  // has filled those two.
  NibDesc nib;
  const WindowDesc* window = nullptr;
  std::map<SInt32, Found> controls;
};

TEST_F(EverythingNib, WindowHeader) {
  EXPECT_EQ(window->title, "All Kinds");
  // The order is top, left, bottom, right: 100, 200, 560, 840 is a window 640 wide and 460 high.
  EXPECT_EQ(window->bounds, (Bounds{100, 200, 560, 840}));
  EXPECT_EQ(window->windowClass, WindowType::MovableModal);
  // The whole set is compared, so an attribute the reader added on its own would fail here as well
  // as one it dropped.
  EXPECT_EQ(window->attributes, UInt32{ui::nib::kAttrStandardHandler | ui::nib::kAttrCompositing | ui::nib::kAttrCloseBox});
  ASSERT_EQ(nib.windows.size(), 2u);
  EXPECT_EQ(nib.findWindow("Second")->windowClass, WindowType::Plain);
  EXPECT_EQ(nib.findWindow("Missing"), nullptr);
}

// The rows give the ID, the kind and the ID of the enclosing control. Nesting goes up to four
// levels deep: text 40 is in pane 17, which is in tabs 15, which is in pane 1.
TEST_F(EverythingNib, EveryKindWithItsParent) {
  struct Row {
    SInt32 id;
    Kind kind;
    SInt32 parent;
  };
  const Row rows[] = {
      {1, Kind::UserPane, 0},       {2, Kind::PushButton, 1},   {3, Kind::PushButton, 1},
      {4, Kind::BevelButton, 1},    {5, Kind::CheckBox, 1},     {6, Kind::RadioGroup, 1},
      {7, Kind::RadioButton, 6},    {8, Kind::RadioButton, 6},  {9, Kind::PopupButton, 1},
      {10, Kind::StaticText, 1},    {11, Kind::EditText, 1},    {12, Kind::EditText, 1},
      {13, Kind::LittleArrows, 1},  {14, Kind::Slider, 1},      {15, Kind::Tabs, 1},
      {16, Kind::UserPane, 15},     {17, Kind::UserPane, 15},   {40, Kind::StaticText, 17},
      {18, Kind::GroupBox, 1},      {19, Kind::CheckBox, 18},   {20, Kind::Separator, 1},
      {21, Kind::ImageWell, 1},     {22, Kind::ImageView, 1},   {23, Kind::Progress, 1},
      {24, Kind::ChasingArrows, 1}, {25, Kind::Disclosure, 1},  {26, Kind::SearchField, 1},
      {27, Kind::ComboBox, 1},      {28, Kind::DataBrowser, 1}, {29, Kind::ScrollView, 1},
      {30, Kind::UserPane, 29},     {31, Kind::Clock, 1},
  };
  // Comparing the counts first catches controls the table does not list; the loop alone would only
  // find missing or wrong ones.
  EXPECT_EQ(controls.size(), std::size(rows));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    // Must come before the uses of controls[r.id] and must be fatal: operator[] would insert an
    // entry with a null control pointer for an absent ID, and the next line would dereference it.
    ASSERT_EQ(controls.count(r.id), 1u);
    EXPECT_EQ(controls[r.id].control->kind, r.kind);
    EXPECT_EQ(controls[r.id].parent, r.parent);
    EXPECT_EQ(controls[r.id].control->signature, fourCC("NIBT"));
  }
}

TEST_F(EverythingNib, CommonAttributes) {
  EXPECT_EQ(control(2).commandID, fourCC("ok  "));
  EXPECT_EQ(control(3).commandID, fourCC("not!"));
  EXPECT_EQ(control(2).bounds, (Bounds{410, 540, 430, 620}));
  // Nested bounds are not relative to the parent. Control 40 spans 240 to 256 vertically and its
  // pane 17 spans 230 to 320, both measured from the same origin.
  EXPECT_EQ(control(40).bounds, (Bounds{240, 40, 256, 200}));
  EXPECT_EQ(control(2).title, "OK");
  EXPECT_EQ(control(10).title, "Width:");  // text and title are one field
  EXPECT_EQ(control(13).value, 5);
  EXPECT_EQ(control(13).minimum, 1);
  EXPECT_EQ(control(13).maximum, 99);
  // value is optional, so a control whose nib gives no value can be told from one that gives 0.
  EXPECT_FALSE(control(2).value.has_value());
  EXPECT_FALSE(control(17).visible);
  EXPECT_TRUE(control(16).visible);
  EXPECT_FALSE(control(19).enabled);
  EXPECT_FALSE(control(10).active);
  EXPECT_TRUE(control(11).active);
  // The reader keeps the line of the element with the control, counted from 1 in the fixture file.
  // Adding or removing lines above control 1 in Everything.nib breaks this check.
  EXPECT_EQ(control(1).line, 6);
}

// Where a kind has several switches, the neighbouring ones are checked too: button 2 is the
// default but not the cancel button, field 11 is multiline but not a password field. An attribute
// stored in the wrong field would be seen.
TEST_F(EverythingNib, KindSpecificAttributes) {
  EXPECT_TRUE(control(2).isDefault);
  EXPECT_TRUE(control(3).isCancel);
  EXPECT_FALSE(control(2).isCancel);
  EXPECT_EQ(control(3).size, ControlSize::Small);
  EXPECT_EQ(control(2).size, ControlSize::System);
  EXPECT_EQ(control(4).behavior, BevelBehavior::Toggle);
  EXPECT_EQ(control(4).image, "ButtonGraphic_MacUp.png");
  EXPECT_TRUE(control(11).multiline);
  EXPECT_FALSE(control(11).password);
  EXPECT_TRUE(control(12).password);
  EXPECT_EQ(control(13).increment, 2);
  EXPECT_EQ(control(14).increment, 1);
  EXPECT_TRUE(control(23).indeterminate);
  EXPECT_FALSE(control(29).horizontalScroll);
  EXPECT_TRUE(control(29).verticalScroll);
  EXPECT_EQ(control(31).clock, ClockType::HourMinuteSecond);
  EXPECT_EQ(control(15).tabs, (std::vector<std::string>{"General", "Advanced"}));

  const auto& columns = control(28).columns;
  // Fatal, because the checks after it index the vector.
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].property, fourCC("StAt"));
  EXPECT_EQ(columns[0].type, ColumnType::Icon);
  EXPECT_EQ(columns[0].width, 24);
  // An absent width limit stays unset rather than becoming 0, which would look like a real limit.
  EXPECT_FALSE(columns[0].minWidth.has_value());
  EXPECT_EQ(columns[1].title, "Name");
  EXPECT_EQ(columns[1].minWidth, 100);
  EXPECT_EQ(columns[1].maxWidth, 300);
  EXPECT_EQ(columns[1].flags, 0x300u);
}

TEST_F(EverythingNib, PopupMenuItemsAndReferenceConstants) {
  const auto& menu = control(9).menu;
  ASSERT_TRUE(menu.has_value());
  ASSERT_EQ(menu->items.size(), 4u);
  EXPECT_EQ(menu->items[0].text, "Letter");
  EXPECT_EQ(menu->items[0].commandID, fourCC("Ltr "));
  EXPECT_EQ(menu->items[0].refCon, 1);
  // Ticket values are sign-extended into the pointer-sized constant, in
  // decimal and in hex alike.
  EXPECT_EQ(menu->items[1].refCon, intptr_t{INT32_MIN});
  // As a 64-bit constant, -1 has all bits set. A value widened without its sign would arrive as
  // 4294967295 and fail here, and in the same way INT32_MIN would arrive as 2147483648.
  EXPECT_EQ(menu->items[3].refCon, intptr_t{-1});
  EXPECT_TRUE(menu->items[2].separator);
  EXPECT_TRUE(menu->items[3].disabled);
  EXPECT_FALSE(menu->items[0].disabled);
  // The menu is optional too: a check box has none at all, which differs from having an empty one.
  EXPECT_FALSE(control(5).menu.has_value());
}

// Checks the raw bytes the reader makes from each typed property value. Vectors are compared
// whole, so the length counts as much as the contents.
TEST_F(EverythingNib, PropertyBytes) {
  // Finds the first property with this tag and ignores the creator, so it suits only controls on
  // which the tag occurs once. A missing tag is recorded as a failure and gives an empty vector.
  auto prop = [&](SInt32 id, const char (&tag)[5]) -> std::vector<UInt8> {
    for (const auto& p : control(id).properties) {
      if (p.tag == fourCC(tag)) return p.value;
    }
    ADD_FAILURE() << "no property " << tag;
    return {};
  };
  // Copies the value as it lies in memory, so numbers are expected in the byte order of the
  // machine that runs the test, not in a fixed one.
  auto bytesOf = [](auto v) {
    const auto* p = reinterpret_cast<const UInt8*>(&v);
    return std::vector<UInt8>(p, p + sizeof v);
  };
  // The string is stored as UTF-8 without a terminating zero: five characters, two of them taking
  // two bytes each, make seven bytes.
  EXPECT_EQ(prop(1, "strg"), (std::vector<UInt8>{'G', 'r', 0xC3, 0xBC, 0xC3, 0x9F, 'e'}));
  EXPECT_EQ(prop(1, "ui32"), bytesOf(UInt32{0xFFFFFFFE}));
  EXPECT_EQ(prop(1, "bool"), (std::vector<UInt8>{1}));
  EXPECT_EQ(prop(1, "flt "), bytesOf(Float32{1.5f}));
  EXPECT_EQ(prop(1, "data"), (std::vector<UInt8>{0x00, 0x7F, 0xFF}));
  EXPECT_EQ(prop(1, "ostp"), bytesOf(OSType{fourCC("Vhlp")}));
  EXPECT_EQ(prop(11, "Vlen"), bytesOf(SInt32{6}));
  // The creator is kept per property, so one control can carry properties of several creators, and
  // their order in the vector is fixed.
  EXPECT_EQ(control(11).properties[0].creator, fourCC("VPDE"));
  EXPECT_EQ(control(11).properties[1].creator, fourCC("SPIN"));
}

TEST_F(EverythingNib, TopLevelMenuWithSubmenu) {
  const MenuDesc* m = nib.findMenu("Finishing");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->title, "Finishing");
  EXPECT_EQ(m->id, 200);
  ASSERT_EQ(m->items.size(), 2u);
  // A reference constant can also be written as a four-char code. 'Stp1' is 0x53747031; its top
  // bit is clear, so widening it with or without the sign gives the same number.
  EXPECT_EQ(m->items[0].refCon, static_cast<intptr_t>(fourCC("Stp1")));
  // submenu is a vector but holds at most one menu. The reader refuses a second one, as the
  // TwoSubmenus case shows.
  ASSERT_EQ(m->items[1].submenu.size(), 1u);
  const MenuDesc& sub = m->items[1].submenu[0];
  EXPECT_EQ(sub.id, 201);
  ASSERT_EQ(sub.items.size(), 1u);
  EXPECT_EQ(sub.items[0].commandID, fourCC("Fld1"));
  EXPECT_EQ(nib.findMenu("Nothing"), nullptr);
}

// ---------------------------------------------------------------------------
// Numbers and four-char codes, through the attributes that hold them.

struct ValueCase {
  // One of id, value, bounds, signature or command. ParseOrFail picks the field to compare by this
  // name and takes any name it does not test for as command.
  const char* attribute;  // control attribute, set on a pushbutton
  const char* text;
  bool ok;
  // 64 bits wide so that both signed 32-bit numbers and unsigned four-char codes fit unchanged. It
  // is not looked at when ok is false.
  int64_t expected;
};

// Shared by the two suites below, Numbers and FourCharCodes, so each of their rows runs through
// the same test body.
class ControlValues : public ::testing::TestWithParam<ValueCase> {};

// The index is part of the name because the same attribute occurs in many rows and gtest needs
// unique names. The first row of Numbers becomes "id_0_ok", the third "id_2_bad".
std::string valueCaseName(const ::testing::TestParamInfo<ValueCase>& info) {
  return std::string(info.param.attribute) + "_" + std::to_string(info.index) + (info.param.ok ? "_ok" : "_bad");
}

TEST_P(ControlValues, ParseOrFail) {
  const ValueCase& c = GetParam();
  // Every control needs bounds, so this attribute cannot simply be added as an extra one. The
  // tested text becomes the top coordinate instead: "-32768" gives "-32768 0 20 20". The other
  // attributes get the plain bounds and are appended.
  std::string bounds = std::string(c.attribute) == "bounds" ? std::string(c.text) + " 0 20 20" : "0 0 20 20";
  std::string extra = std::string(c.attribute) == "bounds" ? "" : std::string(c.attribute) + "=\"" + c.text + "\"";
  std::string text = "<nib><window name=\"W\" bounds=\"0 0 10 10\">\n<control kind=\"pushbutton\" bounds=\"" +
                     bounds + "\" " + extra + "/>\n</window></nib>";
  NibDesc nib;
  std::string error;
  bool parsed = parseText(text, nib, error);
  ASSERT_EQ(parsed, c.ok) << error;
  if (!c.ok) {
    EXPECT_THAT(error, StartsWith("Case.nib:2: "));
    EXPECT_THAT(error, HasSubstr(c.text));
    return;
  }
  const ControlDesc& ctl = nib.windows.at(0).controls.at(0);
  std::string a = c.attribute;
  // Brings the differently typed fields to one type for a single comparison. The -999 stands for a
  // value that was not set and matches no number expected in the tables, so a dropped value fails.
  int64_t got = a == "id"          ? int64_t{ctl.id}
                : a == "value"     ? int64_t{ctl.value.value_or(-999)}
                : a == "bounds"    ? int64_t{ctl.bounds.top}
                : a == "signature" ? int64_t{ctl.signature}
                                   : int64_t{ctl.commandID};
  EXPECT_EQ(got, c.expected);
}

// Decimal numbers must fit the signed type, while hex may use all 32 bits and is then taken as
// signed: 2147483648 is refused, but 0x80000000 is INT32_MIN and 0xFFFFFFFF is -1. One sign at
// most is allowed, and trailing blanks, exponents and a bare "0x" are refused. Bounds are 16-bit,
// so -32768 passes and 32768 does not.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ControlValues,
    ::testing::Values(ValueCase{"id", "2147483647", true, 2147483647}, ValueCase{"id", "-2147483648", true, INT32_MIN},
                      ValueCase{"id", "2147483648", false, 0}, ValueCase{"id", "-2147483649", false, 0},
                      ValueCase{"id", "+17", true, 17}, ValueCase{"id", "0xFFFFFFFF", true, -1},
                      ValueCase{"id", "0x80000000", true, INT32_MIN}, ValueCase{"id", "0x100000000", false, 0},
                      ValueCase{"id", "0x", false, 0}, ValueCase{"id", "12 ", false, 0},
                      ValueCase{"id", "1e3", false, 0}, ValueCase{"id", "+-3", false, 0},
                      ValueCase{"id", "--3", false, 0}, ValueCase{"value", "-5", true, -5},
                      ValueCase{"value", "five", false, 0}, ValueCase{"bounds", "-32768", true, -32768},
                      ValueCase{"bounds", "32768", false, 0}, ValueCase{"bounds", "-32769", false, 0}),
    valueCaseName);

// A code can be written as four plain characters, as four characters in single quotes, or as a hex
// number of up to 32 bits. The quotes settle which is meant: '0x12' is the four characters, while
// 0x1 is the number 1. Trailing blanks belong to the code, as in "ok  ". "Vé1" is four bytes in
// UTF-8 and is still refused.
INSTANTIATE_TEST_SUITE_P(
    FourCharCodes, ControlValues,
    ::testing::Values(ValueCase{"signature", "VPDE", true, fourCC("VPDE")},
                      ValueCase{"command", "ok  ", true, fourCC("ok  ")},
                      ValueCase{"command", "'not!'", true, fourCC("not!")},
                      ValueCase{"command", "0x4F4B2020", true, 0x4F4B2020},
                      ValueCase{"command", "0x1", true, 1}, ValueCase{"command", "'0x12'", true, fourCC("0x12")},
                      ValueCase{"signature", "VPD", false, 0}, ValueCase{"signature", "VPDEX", false, 0},
                      ValueCase{"signature", "'VPD'", false, 0}, ValueCase{"signature", "0x123456789", false, 0},
                      ValueCase{"signature", "0xZZ", false, 0}, ValueCase{"signature", "Vé1", false, 0},
                      ValueCase{"signature", "", false, 0}),
    valueCaseName);

// ---------------------------------------------------------------------------
// Malformed nibs: each fails with the file, the line and what is wrong.

struct BadNib {
  // Becomes the name of the generated test, so it must be unique and consist of letters, digits or
  // underscores.
  const char* name;
  const char* text;
  // The line the message must name, counted from 1 at the start of the text. For duplicates this
  // is the line of the second occurrence.
  int line;
  // Only a part of the message, looked for anywhere after the file and line.
  const char* message;
};

class MalformedNib : public ::testing::TestWithParam<BadNib> {};

// Besides the message, this checks two promises of the reader: a failed parse leaves no windows in
// the result, and nothing goes to stderr. The second needs care because libxml2 prints its errors
// there unless told otherwise.
TEST_P(MalformedNib, FailsNamingFileAndLine) {
  const BadNib& c = GetParam();
  NibDesc nib;
  nib.windows.emplace_back();  // must be cleared on failure
  std::string error;
  ::testing::internal::CaptureStderr();
  bool parsed = parseText(c.text, nib, error);
  // The capture is ended before the first fatal check, so a failing test does not leave stderr
  // redirected for the tests after it.
  std::string printed = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(parsed);
  EXPECT_THAT(error, StartsWith("Case.nib:" + std::to_string(c.line) + ": ")) << error;
  EXPECT_THAT(error, HasSubstr(c.message));
  EXPECT_TRUE(nib.windows.empty());
  EXPECT_EQ(printed, "") << "the reader reports through its error string only";
}

// A window whose body starts on line 3.
#define WINDOW_HEAD "<nib>\n<window name=\"W\" bounds=\"0 0 100 100\">\n"
#define WINDOW_BODY(body) WINDOW_HEAD body "\n</window>\n</nib>\n"
// The same head as a pointer, for the tests that build their text in a std::string at run time.
constexpr const char* kHead = WINDOW_HEAD;

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedNib,
    ::testing::Values(
        BadNib{"Empty", "", 1, "XML error"},
        BadNib{"NotWellFormed", "<nib>\n<window name=\"W\" bounds=\"0 0 1 1\">\n</nib>\n", 3, "XML error"},
        BadNib{"RootNotNib", "<?xml version=\"1.0\"?>\n<plist/>\n", 2, "not <nib>"},
        BadNib{"UnknownTopElement", "<nib>\n<dialog/>\n</nib>", 2, "unknown element <dialog> in <nib>"},
        BadNib{"AttributeOnNib", "<nib version=\"2\">\n</nib>", 1, "unknown attribute \"version\" on <nib>"},
        BadNib{"UnknownWindowAttribute", "<nib>\n<window name=\"W\" bounds=\"0 0 1 1\" color=\"red\"/>\n</nib>", 2,
               "unknown attribute \"color\" on <window>"},
        BadNib{"WindowWithoutName", "<nib>\n<window bounds=\"0 0 1 1\"/>\n</nib>", 2, "needs the attribute \"name\""},
        BadNib{"WindowWithEmptyName", "<nib>\n<window name=\"\" bounds=\"0 0 1 1\"/>\n</nib>", 2, "non-empty name"},
        BadNib{"WindowWithoutBounds", "<nib>\n<window name=\"W\"/>\n</nib>", 2, "needs the attribute \"bounds\""},
        BadNib{"DuplicateWindow",
               "<nib>\n<window name=\"W\" bounds=\"0 0 1 1\"/>\n<window name=\"W\" bounds=\"0 0 1 1\"/>\n</nib>", 3,
               "duplicate window name \"W\" (first at line 2)"},
        BadNib{"UnknownWindowClass", "<nib>\n<window name=\"W\" bounds=\"0 0 1 1\" class=\"dialog\"/>\n</nib>", 2,
               "bad value \"dialog\" for \"class\""},
        BadNib{"UnknownWindowAttributeName",
               "<nib>\n<window name=\"W\" bounds=\"0 0 1 1\" attributes=\"closebox glass\"/>\n</nib>", 2,
               "bad value \"glass\" for \"attributes\""},
        BadNib{"TextInWindow", WINDOW_BODY("hello"), 3, "unexpected text in <window>"},
        BadNib{"ElementInWindow", WINDOW_BODY("<button/>"), 3, "unknown element <button> in <window>"},
        BadNib{"UnknownKind", WINDOW_BODY("<control kind=\"buton\" bounds=\"0 0 1 1\"/>"), 3,
               "unknown control kind \"buton\""},
        BadNib{"ControlWithoutKind", WINDOW_BODY("<control bounds=\"0 0 1 1\"/>"), 3, "needs the attribute \"kind\""},
        BadNib{"ControlWithoutBounds", WINDOW_BODY("\n<control kind=\"checkbox\"/>"), 4,
               "needs the attribute \"bounds\""},
        BadNib{"AttributeForAnotherKind",
               WINDOW_BODY("<control kind=\"pushbutton\" bounds=\"0 0 1 1\" password=\"true\"/>"), 3,
               "unknown attribute \"password\" on <control> of kind pushbutton"},
        BadNib{"ValueOnStaticText", WINDOW_BODY("<control kind=\"statictext\" bounds=\"0 0 1 1\" value=\"1\"/>"), 3,
               "unknown attribute \"value\" on <control> of kind statictext"},
        BadNib{"BoundsThreeNumbers", WINDOW_BODY("<control kind=\"userpane\" bounds=\"0 0 1\"/>"), 3,
               "needs four numbers"},
        BadNib{"BoundsFiveNumbers", WINDOW_BODY("<control kind=\"userpane\" bounds=\"0 0 1 1 1\"/>"), 3,
               "more than four numbers"},
        BadNib{"BoundsInverted", WINDOW_BODY("<control kind=\"userpane\" bounds=\"10 0 5 1\"/>"), 3,
               "bottom above top"},
        BadNib{"BadBoolean", WINDOW_BODY("<control kind=\"userpane\" bounds=\"0 0 1 1\" visible=\"yes\"/>"), 3,
               "bad boolean \"yes\" for \"visible\""},
        BadNib{"BadSize", WINDOW_BODY("<control kind=\"checkbox\" bounds=\"0 0 1 1\" size=\"large\"/>"), 3,
               "bad value \"large\" for \"size\""},
        BadNib{"TitleAndText", WINDOW_BODY("<control kind=\"statictext\" bounds=\"0 0 1 1\" title=\"a\" text=\"b\"/>"),
               3, "not both"},
        BadNib{"MinimumAboveMaximum",
               WINDOW_BODY("<control kind=\"slider\" bounds=\"0 0 1 1\" minimum=\"5\" maximum=\"4\"/>"), 3,
               "minimum is greater than maximum"},
        BadNib{"ValueOutsideRange",
               WINDOW_BODY("<control kind=\"slider\" bounds=\"0 0 1 1\" minimum=\"0\" maximum=\"4\" value=\"9\"/>"), 3,
               "value is outside"},
        BadNib{"TwoDefaultButtons",
               WINDOW_BODY("<control kind=\"pushbutton\" bounds=\"0 0 1 1\" default=\"true\"/>\n"
                           "<control kind=\"pushbutton\" bounds=\"0 0 1 1\" default=\"true\"/>"),
               4, "a second default button (first at line 3)"},
        BadNib{"TwoCancelButtons",
               WINDOW_BODY("<control kind=\"pushbutton\" bounds=\"0 0 1 1\" cancel=\"true\"/>\n"
                           "<control kind=\"userpane\" bounds=\"0 0 1 1\">\n"
                           "<control kind=\"pushbutton\" bounds=\"0 0 1 1\" cancel=\"true\"/>\n</control>"),
               5, "a second cancel button"},
        BadNib{"CheckBoxInRadioGroup",
               WINDOW_BODY("<control kind=\"radiogroup\" bounds=\"0 0 1 1\">\n"
                           "<control kind=\"checkbox\" bounds=\"0 0 1 1\"/>\n</control>"),
               4, "radiobutton controls only"},
        BadNib{"ControlInButton",
               WINDOW_BODY("<control kind=\"pushbutton\" bounds=\"0 0 1 1\">\n"
                           "<control kind=\"checkbox\" bounds=\"0 0 1 1\"/>\n</control>"),
               4, "unknown element <control> in <control> of kind pushbutton"},
        BadNib{"MenuInCheckBox",
               WINDOW_BODY("<control kind=\"checkbox\" bounds=\"0 0 1 1\">\n<menu/>\n</control>"), 4,
               "unknown element <menu> in <control> of kind checkbox"},
        BadNib{"TwoMenusInPopup",
               WINDOW_BODY("<control kind=\"popupbutton\" bounds=\"0 0 1 1\">\n<menu/>\n<menu/>\n</control>"), 5,
               "a second <menu>"},
        BadNib{"NamedMenuInControl",
               WINDOW_BODY("<control kind=\"popupbutton\" bounds=\"0 0 1 1\">\n<menu name=\"M\"/>\n</control>"), 4,
               "only a menu directly in <nib> has a name"},
        BadNib{"ItemWithoutText",
               WINDOW_BODY("<control kind=\"popupbutton\" bounds=\"0 0 1 1\">\n<menu>\n<item command=\"abcd\"/>\n"
                           "</menu>\n</control>"),
               5, "<item> needs the attribute \"text\""},
        BadNib{"BadRefCon",
               WINDOW_BODY("<control kind=\"popupbutton\" bounds=\"0 0 1 1\">\n<menu>\n<item text=\"a\" "
                           "refcon=\"4294967296\"/>\n</menu>\n</control>"),
               5, "bad reference constant \"4294967296\""},
        BadNib{"BadItemCommand",
               WINDOW_BODY("<control kind=\"popupbutton\" bounds=\"0 0 1 1\">\n<menu>\n<item text=\"a\" "
                           "command=\"ok\"/>\n</menu>\n</control>"),
               5, "bad four-char code \"ok\" for \"command\""},
        BadNib{"TopMenuWithoutName", "<nib>\n<menu title=\"x\"/>\n</nib>", 2, "needs the attribute \"name\""},
        BadNib{"DuplicateMenu", "<nib>\n<menu name=\"M\"/>\n\n<menu name=\"M\"/>\n</nib>", 4,
               "duplicate menu name \"M\" (first at line 2)"},
        BadNib{"MenuIdTooLarge", "<nib>\n<menu name=\"M\" id=\"40000\"/>\n</nib>", 2,
               "bad number \"40000\" for \"id\" (SInt16)"},
        BadNib{"TwoSubmenus",
               "<nib>\n<menu name=\"M\">\n<item text=\"a\">\n<menu/>\n<menu/>\n</item>\n</menu>\n</nib>", 5,
               "a second submenu"},
        BadNib{"PropertyWithoutType",
               WINDOW_BODY("<control kind=\"userpane\" bounds=\"0 0 1 1\">\n"
                           "<property creator=\"VPDE\" tag=\"Vlen\" value=\"3\"/>\n</control>"),
               4, "needs the attribute \"type\""},
        BadNib{"PropertyBadType",
               WINDOW_BODY("<control kind=\"userpane\" bounds=\"0 0 1 1\">\n"
                           "<property creator=\"VPDE\" tag=\"Vlen\" type=\"long\" value=\"3\"/>\n</control>"),
               4, "bad value \"long\" for \"type\""},
        BadNib{"PropertyBadInt",
               WINDOW_BODY("<control kind=\"userpane\" bounds=\"0 0 1 1\">\n"
                           "<property creator=\"VPDE\" tag=\"Vlen\" type=\"int32\" value=\"3.5\"/>\n</control>"),
               4, "bad number \"3.5\""},
        BadNib{"PropertyNegativeUInt",
               WINDOW_BODY("<control kind=\"userpane\" bounds=\"0 0 1 1\">\n"
                           "<property creator=\"VPDE\" tag=\"Vlen\" type=\"uint32\" value=\"-1\"/>\n</control>"),
               4, "(UInt32)"},
        BadNib{"PropertyBadFloat",
               WINDOW_BODY("<control kind=\"userpane\" bounds=\"0 0 1 1\">\n"
                           "<property creator=\"VPDE\" tag=\"Vlen\" type=\"float\" value=\"1e99\"/>\n</control>"),
               4, "bad float"},
        BadNib{"PropertyOddData",
               WINDOW_BODY("<control kind=\"userpane\" bounds=\"0 0 1 1\">\n"
                           "<property creator=\"VPDE\" tag=\"Vlen\" type=\"data\" value=\"abc\"/>\n</control>"),
               4, "bad data"},
        BadNib{"PropertySplitByte",
               WINDOW_BODY("<control kind=\"userpane\" bounds=\"0 0 1 1\">\n"
                           "<property creator=\"VPDE\" tag=\"Vlen\" type=\"data\" value=\"a bc\"/>\n</control>"),
               4, "bad data"},
        BadNib{"PropertyBadTag",
               WINDOW_BODY("<control kind=\"userpane\" bounds=\"0 0 1 1\">\n"
                           "<property creator=\"VPDE\" tag=\"len\" type=\"int32\" value=\"1\"/>\n</control>"),
               4, "bad four-char code \"len\" for \"tag\""},
        BadNib{"DuplicateProperty",
               WINDOW_BODY("<control kind=\"userpane\" bounds=\"0 0 1 1\">\n"
                           "<property creator=\"VPDE\" tag=\"Vlen\" type=\"int32\" value=\"1\"/>\n"
                           "<property creator=\"VPDE\" tag=\"Vlen\" type=\"int32\" value=\"2\"/>\n</control>"),
               5, "duplicate property 'VPDE' 'Vlen' (first at line 4)"},
        BadNib{"PropertyWithChild",
               WINDOW_BODY("<control kind=\"userpane\" bounds=\"0 0 1 1\">\n"
                           "<property creator=\"VPDE\" tag=\"Vlen\" type=\"int32\" value=\"1\">\n<x/>\n</property>\n"
                           "</control>"),
               5, "unknown element <x> in <property>"},
        BadNib{"TabWithoutTitle", WINDOW_BODY("<control kind=\"tabs\" bounds=\"0 0 1 1\">\n<tab/>\n</control>"), 4,
               "needs the attribute \"title\""},
        BadNib{"DuplicateColumn",
               WINDOW_BODY("<control kind=\"databrowser\" bounds=\"0 0 1 1\">\n<column property=\"NaMe\" "
                           "type=\"text\"/>\n<column property=\"NaMe\" type=\"icon\"/>\n</control>"),
               5, "duplicate column 'NaMe'"},
        BadNib{"ColumnBadType",
               WINDOW_BODY("<control kind=\"databrowser\" bounds=\"0 0 1 1\">\n<column property=\"NaMe\" "
                           "type=\"html\"/>\n</control>"),
               4, "bad value \"html\" for \"type\""},
        BadNib{"ColumnWidths",
               WINDOW_BODY("<control kind=\"databrowser\" bounds=\"0 0 1 1\">\n<column property=\"NaMe\" "
                           "type=\"text\" minwidth=\"300\" maxwidth=\"100\"/>\n</control>"),
               4, "minwidth is greater than maxwidth"},
        BadNib{"Doctype",
               "<?xml version=\"1.0\"?>\n<!DOCTYPE nib [\n<!ENTITY a \"aaaa\">\n]>\n<nib>\n<window name=\"&a;\" "
               "bounds=\"0 0 1 1\"/>\n</nib>",
               2, "DOCTYPE"},
        BadNib{"ExternalDoctype",
               "<?xml version=\"1.0\"?>\n\n<!DOCTYPE nib SYSTEM \"file:///etc/passwd\">\n<nib/>\n", 3, "DOCTYPE"},
        BadNib{"UndefinedEntity", "<nib>\n<window name=\"&a;\" bounds=\"0 0 1 1\"/>\n</nib>", 2, "XML error"},
        BadNib{"ProcessingInstruction", WINDOW_BODY("<?build fast?>"), 3, "unexpected content in <window>"},
        BadNib{"Cdata", WINDOW_BODY("<![CDATA[x]]>"), 3, "unexpected content in <window>"},
        BadNib{"NamespacedElement", "<nib xmlns:x=\"urn:x\">\n<x:window name=\"W\" bounds=\"0 0 1 1\"/>\n</nib>", 2,
               "unknown element <window>"},
        BadNib{"NamespacedAttribute",
               "<nib xmlns:x=\"urn:x\">\n<window name=\"W\" x:name=\"V\" bounds=\"0 0 1 1\"/>\n</nib>", 2,
               "unknown attribute \"name\""},
        BadNib{"TrailingProcessingInstruction", "<nib/>\n<?x y?>\n", 2, "unexpected content outside <nib>"}),
    [](const ::testing::TestParamInfo<BadNib>& info) { return std::string(info.param.name); });

TEST(NibReader, DeepNestingIsRefused) {
  // Deeper than the reader allows, then deeper than libxml2 allows: a clear
  // failure either way, never a crash.
  for (int depth : {80, 5000}) {
    std::string text = kHead;
    for (int i = 0; i < depth; ++i) text += "<control kind=\"userpane\" bounds=\"0 0 1 1\">";
    for (int i = 0; i < depth; ++i) text += "</control>";
    text += "</window></nib>";
    NibDesc nib;
    std::string error;
    EXPECT_FALSE(parseText(text, nib, error)) << depth;
    EXPECT_THAT(error, StartsWith("Case.nib:3: ")) << depth;
  }
}

// The counterpart of DeepNestingIsRefused: 64 levels must pass and 80 must fail, so the reader's
// limit can only move between those two without a change here.
TEST(NibReader, NestingWithinTheLimitIsRead) {
  std::string text = kHead;
  for (int i = 0; i < 64; ++i) text += "<control kind=\"userpane\" bounds=\"0 0 1 1\">";
  for (int i = 0; i < 64; ++i) text += "</control>";
  text += "</window></nib>";
  NibDesc nib;
  std::string error;
  EXPECT_TRUE(parseText(text, nib, error)) << error;
}

TEST(NibReader, TooLargeIsRefusedBeforeParsing) {
  // One byte more than 16 MiB, all blanks. Blanks alone are not a nib and would give some other
  // error if they were parsed, so "too large" shows that the size is checked first.
  std::string text(16u * 1024 * 1024 + 1, ' ');
  NibDesc nib;
  std::string error;
  EXPECT_FALSE(parseText(text, nib, error));
  EXPECT_THAT(error, HasSubstr("too large"));
}

TEST(NibReader, FileErrorsNameTheFile) {
  NibDesc nib;
  std::string error;
  EXPECT_FALSE(parseNib((kLproj / "Broken.nib").string(), nib, error));
  // The whole message is compared: it begins with the bare file name, although parseNib was given
  // the full path.
  EXPECT_EQ(error, "Broken.nib:4: unknown control kind \"buton\"");

  EXPECT_FALSE(parseNib((kLproj / "Absent.nib").string(), nib, error));
  EXPECT_THAT(error, HasSubstr("Absent.nib"));
  EXPECT_THAT(error, HasSubstr("cannot open"));

  // A path that exists but is not a regular file has to fail with a message as well, and the
  // message names the folder.
  EXPECT_FALSE(parseNib(kLproj.string(), nib, error));  // a folder
  EXPECT_THAT(error, HasSubstr("English.lproj"));
}

// The input is declared as ISO-8859-1, but the strings that come out are UTF-8: the single byte E9
// becomes C3 A9. The reference &#10; stays a newline in the attribute value, where XML would turn
// a newline typed directly into a blank.
TEST(NibReader, TextKeepsCharacterReferencesAndEncoding) {
  const char text[] =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "<nib><window name=\"W\" title=\"Caf\xE9\" bounds=\"0 0 1 1\">"
      "<control kind=\"statictext\" bounds=\"0 0 1 1\" text=\"a&#10;b &amp; &lt;c&gt;\"/>"
      "</window></nib>";
  NibDesc nib;
  std::string error;
  // The text is an array, so sizeof gives its length; the 1 taken off is the terminating zero,
  // which is not part of the document.
  ASSERT_TRUE(parseNibMemory(text, sizeof text - 1, "Case.nib", nib, error)) << error;
  EXPECT_EQ(nib.windows[0].title, "Caf\xC3\xA9");
  EXPECT_EQ(nib.windows[0].controls[0].title, "a\nb & <c>");
}

// ---------------------------------------------------------------------------
// The C interface: nib references, windows and menus made from them.

std::string text(CFStringRef s) {
  // Null and failed conversions give marker strings, so a comparison fails with a readable message
  // instead of crashing. The string is only read here; releasing it stays with the caller.
  if (!s) return "(null)";
  // The maximum size is worked out from the length in UTF-16 units and does not include the
  // terminating zero, hence the extra byte.
  std::vector<char> buffer(CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8) + 1);
  if (!CFStringGetCString(s, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8)) return "(?)";
  return buffer.data();
}

// Owns a CF result in a test.
struct Owned {
  // Takes over a reference the test already holds and does not retain it. It must therefore be
  // given only results that the caller has to release.
  CFTypeRef ref = nullptr;
  explicit Owned(CFTypeRef r) : ref(r) {}
  // A copy would release the same reference twice. Deleting the copy constructor also leaves the
  // struct without a move constructor.
  Owned(const Owned&) = delete;
  ~Owned() {
    // CFRelease must not be called with null, and a failed call can leave null here.
    if (ref) CFRelease(ref);
  }
};

// Returns a reference that the caller must release, or null if the bundle cannot be made. The URL
// is needed only for the creation and goes away with Owned; the last argument, true, marks the
// path as a folder.
CFBundleRef openFixtureBundle() {
  const std::string path = kBundle.string();
  Owned url(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                    static_cast<CFIndex>(path.size()), true));
  return CFBundleCreate(nullptr, static_cast<CFURLRef>(url.ref));
}

class NibBundle : public ::testing::Test {
 protected:
  void SetUp() override {
    bundle = openFixtureBundle();
    ASSERT_NE(bundle, nullptr);
  }
  void TearDown() override {
    // gtest runs TearDown even after a fatal failure in SetUp, so the bundle may still be null
    // here.
    if (bundle) CFRelease(bundle);
  }
  CFBundleRef bundle = nullptr;
};

class NibWindow : public NibBundle {
 protected:
  void SetUp() override {
    // A fatal check in the base class returns only from the base SetUp, not from this one. If the
    // bundle is null, the next line fails in turn, since a null bundle gives paramErr.
    NibBundle::SetUp();
    ASSERT_EQ(CreateNibReferenceWithCFBundle(bundle, CFSTR("Everything"), &nib), noErr);
    ::testing::internal::CaptureStderr();
    OSStatus err = CreateWindowFromNib(nib, CFSTR("Everything"), &window);
    printed = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(err, noErr) << printed;
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    // Windows and nib references are independent, so this order is not forced. nib may be null, as
    // in the test that disposes the reference itself; DisposeNibReference accepts that.
    if (window) DisposeWindow(window);
    DisposeNibReference(nib);
    NibBundle::TearDown();
  }
  // Looks the control up by the signature 'NIBT', which all controls of the fixture carry, and the
  // ID. If there is none, the failure is recorded and null is normally returned, so a test that
  // goes on to depend on the control should check it.
  ControlRef find(SInt32 id) {
    ControlID cid{fourCC("NIBT"), id};
    ControlRef c = nullptr;
    EXPECT_EQ(GetControlByID(window, &cid, &c), noErr) << "no control " << id;
    return c;
  }
  // Reads a tag whose data is a CFStringRef. The string obtained is released here after it has
  // been converted, so the tag must be one that hands its caller a reference.
  std::string cfString(SInt32 id, ResType tag) {
    CFStringRef s = nullptr;
    if (GetControlData(find(id), 0, tag, sizeof s, &s, nullptr) != noErr) return "(no data)";
    Owned own(s);
    return text(s);
  }
  // T must be exactly the type the tag stores, because its size is passed as the buffer size. The
  // value starts zeroed, so a failed read gives zeros besides the recorded failure. References
  // read this way, such as a MenuRef, are not released here.
  template <typename T>
  T data(SInt32 id, ResType tag, ControlPartCode part = 0) {
    T v{};
    Size actual = 0;
    EXPECT_EQ(GetControlData(find(id), part, tag, sizeof v, &v, &actual), noErr) << id;
    return v;
  }

  IBNibRef nib = nullptr;
  WindowRef window = nullptr;
  std::string printed;
};

// Follows the window description to the real window: title, content bounds, class, attributes and
// name.
TEST_F(NibWindow, WindowAsDescribed) {
  CFStringRef title = nullptr;
  ASSERT_EQ(CopyWindowTitleAsCFString(window, &title), noErr);
  Owned own(title);
  EXPECT_EQ(text(title), "All Kinds");
  Rect r{};
  // The bounds in the nib are those of the content area, so the content region is asked for. The
  // structure region would include the title bar.
  ASSERT_EQ(GetWindowBounds(window, kWindowContentRgn, &r), noErr);
  EXPECT_EQ((Bounds{r.top, r.left, r.bottom, r.right}), (Bounds{100, 200, 560, 840}));
  WindowClass cls = 0;
  ASSERT_EQ(GetWindowClass(window, &cls), noErr);
  EXPECT_EQ(cls, WindowClass{kMovableModalWindowClass});
  WindowAttributes attrs = 0;
  ASSERT_EQ(GetWindowAttributes(window, &attrs), noErr);
  const WindowAttributes wanted = kWindowStandardHandlerAttribute | kWindowCompositingAttribute | kWindowCloseBoxAttribute;
  // Only the wanted bits are compared, because the toolkit may set others of its own. The reader
  // test compares the whole set instead.
  EXPECT_EQ(attrs & wanted, wanted);
  // A window made from a nib starts hidden; showing it is left to the program.
  EXPECT_FALSE(IsWindowVisible(window));
  // The automation name is the window's name in the nib, "Everything", and not its title, "All
  // Kinds".
  Owned name(ui::automation::copyWindowName(window));
  EXPECT_EQ(text(static_cast<CFStringRef>(name.ref)), "Everything");
}

// The table holds what the toolkit should report for each listed control. Reader kinds and toolkit
// kinds need not correspond: 29 is a scroll view to the reader and a user pane here. A control
// with no command in the nib reports command 0.
TEST_F(NibWindow, EveryControlWithKindParentBoundsAndState) {
  struct Row {
    SInt32 id;
    OSType kind;
    SInt32 parent;  // 0: the content view
    Bounds bounds;
    UInt32 command;
    bool visible, enabled, active;  // the control's own flags
  };
  const Row rows[] = {
      {1, kControlKindUserPane, 0, {10, 10, 450, 630}, 0, true, true, true},
      {2, kControlKindPushButton, 1, {410, 540, 430, 620}, fourCC("ok  "), true, true, true},
      {4, kControlKindBevelButton, 1, {20, 20, 52, 120}, fourCC("Vstk"), true, true, true},
      {5, kControlKindCheckBox, 1, {20, 140, 38, 260}, fourCC("Vpun"), true, true, true},
      {6, kControlKindRadioGroup, 1, {60, 20, 100, 200}, 0, true, true, true},
      {8, kControlKindRadioButton, 6, {82, 20, 100, 200}, 0, true, true, true},
      {9, kControlKindPopupButton, 1, {110, 20, 130, 220}, fourCC("Vpsz"), true, true, true},
      {10, kControlKindStaticText, 1, {140, 20, 156, 100}, 0, true, true, false},
      {11, kControlKindEditUnicodeText, 1, {140, 110, 156, 170}, 0, true, true, true},
      {13, kControlKindLittleArrows, 1, {138, 172, 160, 178}, 0, true, true, true},
      {14, kControlKindSlider, 1, {170, 20, 190, 220}, fourCC("Vsld"), true, true, true},
      {15, kControlKindTabs, 1, {200, 20, 330, 300}, 0, true, true, true},
      {17, kControlKindUserPane, 15, {230, 30, 320, 290}, 0, false, true, true},
      {40, kControlKindStaticText, 17, {240, 40, 256, 200}, 0, true, true, true},
      {18, kControlKindGroupBox, 1, {20, 320, 120, 620}, 0, true, true, true},
      {19, kControlKindCheckBox, 18, {40, 330, 58, 600}, 0, true, false, true},
      {20, kControlKindSeparator, 1, {130, 320, 131, 620}, 0, true, true, true},
      {21, kControlKindImageWell, 1, {140, 320, 204, 384}, 0, true, true, true},
      {22, kControlKindHIImageView, 1, {140, 400, 204, 464}, 0, true, true, true},
      {23, kControlKindProgressBar, 1, {214, 320, 230, 620}, 0, true, true, true},
      {24, kControlKindChasingArrows, 1, {214, 600, 230, 616}, 0, false, true, true},
      {25, kControlKindDisclosureTriangle, 1, {240, 320, 256, 420}, 0, true, true, true},
      {26, kControlKindHISearchField, 1, {266, 320, 288, 520}, 0, true, true, true},
      // Kinds the toolkit does not make yet stand as user panes.
      {27, kControlKindHIComboBox, 1, {296, 320, 318, 520}, 0, true, true, true},
      {28, kControlKindDataBrowser, 1, {340, 20, 400, 300}, 0, true, true, true},
      {29, kControlKindUserPane, 1, {330, 320, 400, 620}, 0, true, true, true},
      {30, kControlKindUserPane, 29, {330, 320, 600, 605}, 0, true, true, true},
      {31, kControlKindClock, 1, {410, 20, 430, 160}, 0, true, true, true},
  };
  ControlRef content = nullptr;
  // Controls at the top of the nib are placed in the window's content view, not in the root view,
  // so this is the parent that a row with parent 0 is compared with.
  ASSERT_EQ(HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content), noErr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    ControlRef c = find(row.id);
    ASSERT_NE(c, nullptr);
    ControlKind kind{};
    ASSERT_EQ(GetControlKind(c, &kind), noErr);
    EXPECT_EQ(kind.kind, row.kind);
    ControlRef super = nullptr;
    ASSERT_EQ(GetSuperControl(c, &super), noErr);
    if (row.parent == 0) {
      EXPECT_EQ(super, content);
    } else {
      EXPECT_EQ(super, find(row.parent));
    }
    Rect r{};
    GetControlBounds(c, &r);
    EXPECT_EQ((Bounds{r.top, r.left, r.bottom, r.right}), row.bounds);
    UInt32 command = 0;
    ASSERT_EQ(GetControlCommandID(c, &command), noErr);
    EXPECT_EQ(command, row.command);
    // Latent visibility is the control's own flag, whatever its containers do. Text 40 is latently
    // visible although its pane 17 is hidden, while IsControlVisible, after the loop, says it is
    // not visible.
    EXPECT_EQ(bool(HIViewIsLatentlyVisible(c)), row.visible);
    Boolean enabled = false, active = false;
    // The return values are left aside on purpose: they tell the effective state, which depends on
    // the parents, while the out parameter gives the control's own flag, as the table does.
    HIViewIsEnabled(c, &enabled);
    HIViewIsActive(c, &active);
    EXPECT_EQ(bool(enabled), row.enabled);
    EXPECT_EQ(bool(active), row.active);
  }
  // Visibility of nested controls follows their containers.
  EXPECT_FALSE(IsControlVisible(find(40)));
  EXPECT_FALSE(IsControlEnabled(find(19)));
}

TEST_F(NibWindow, ValuesWithinTheirRanges) {
  struct Row {
    SInt32 id;
    SInt32 value, minimum, maximum;
  };
  // Values that choose something count from 1. The radio group has value 2 because its second
  // button, 8, is on while 7 is off. The popup runs from 1 to 4 because the separator counts as an
  // item, and the maximum of the tabs equals their number.
  const Row rows[] = {
      {5, 1, 0, 2},     // check box (mixed is its maximum)
      {6, 2, 0, 2},     // radio group: the second button
      {8, 1, 0, 2},     {7, 0, 0, 2},
      {9, 2, 1, 4},     // popup: the second of four items
      {13, 5, 1, 99},   // little arrows
      {14, 30, 0, 100}, // slider
      {15, 1, 1, 2},    // tabs
      {23, 3, 0, 10},   // progress
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    ControlRef c = find(row.id);
    EXPECT_EQ(GetControl32BitValue(c), row.value);
    EXPECT_EQ(GetControl32BitMinimum(c), row.minimum);
    EXPECT_EQ(GetControl32BitMaximum(c), row.maximum);
  }
  EXPECT_EQ(data<SInt32>(13, kControlLittleArrowsIncrementValueTag), 2);
  EXPECT_TRUE(data<Boolean>(23, kControlProgressBarIndeterminateTag));
}

TEST_F(NibWindow, TitlesAndTexts) {
  // The copied title belongs to the caller, hence the Owned; text() makes its own copy before the
  // title is released.
  auto title = [&](SInt32 id) {
    CFStringRef s = nullptr;
    EXPECT_EQ(CopyControlTitleAsCFString(find(id), &s), noErr);
    Owned own(s);
    return text(s);
  };
  EXPECT_EQ(title(2), "OK");
  EXPECT_EQ(title(3), "Cancel");
  EXPECT_EQ(title(18), "Options");
  EXPECT_EQ(title(25), "Details");
  // The reader keeps title and text in one field, but the toolkit stores the text of static and
  // edit text controls under tags of their own. These lines check that it was put there.
  EXPECT_EQ(cfString(10, kControlStaticTextCFStringTag), "Width:");
  EXPECT_EQ(cfString(11, kControlEditTextCFStringTag), "8.5");
  Owned search(HIViewCopyText(find(26)));
  EXPECT_EQ(text(static_cast<CFStringRef>(search.ref)), "find");
  Owned combo(HIViewCopyText(find(27)));  // the edit part's text
  EXPECT_EQ(text(static_cast<CFStringRef>(combo.ref)), "Plain");
  for (int tab = 1; tab <= 2; ++tab) {
    // The version has to be filled in before the call, since it tells the control which layout of
    // the record to write. The part code selects the tab, counted from 1.
    ControlTabInfoRecV1 info{kControlTabInfoVersionOne, 0, nullptr};
    ASSERT_EQ(GetControlData(find(15), tab, kControlTabInfoTag, sizeof info, &info, nullptr), noErr);
    Owned own(info.name);
    EXPECT_EQ(text(info.name), tab == 1 ? "General" : "Advanced");
  }
}

TEST_F(NibWindow, KindSpecificSettings) {
  // The nib says multiline and the toolkit asks about single line, so the flag is reversed on the
  // way: true for 11 in the reader is false here, and the password field 12 is a single line.
  EXPECT_FALSE(data<Boolean>(11, kControlEditTextSingleLineTag));  // multiline
  EXPECT_TRUE(data<Boolean>(12, kControlEditTextSingleLineTag));
  // The window holds its default and cancel buttons itself, so they are read from the window and
  // compared with the controls found by ID.
  ControlRef button = nullptr;
  ASSERT_EQ(GetWindowDefaultButton(window, &button), noErr);
  EXPECT_EQ(button, find(2));
  ASSERT_EQ(GetWindowCancelButton(window, &button), noErr);
  EXPECT_EQ(button, find(3));
  // The small size of button 3 in the nib shows up as a font. Button 2 is checked as well, so that
  // a small font given to every button would not pass.
  EXPECT_EQ(data<ControlFontStyleRec>(3, kControlFontStyleTag).font, kControlFontSmallSystemFont);
  EXPECT_NE(data<ControlFontStyleRec>(2, kControlFontStyleTag).font, kControlFontSmallSystemFont);
}

// The same values as in the reader's PropertyBytes, read back from the real controls. Here creator
// and tag together form the key.
TEST_F(NibWindow, PropertiesAsTyped) {
  auto bytes = [&](SInt32 id, OSType creator, OSType tag) {
    ByteCount size = 0;
    std::vector<UInt8> out(64);
    EXPECT_EQ(GetControlProperty(find(id), creator, tag, out.size(), &size, out.data()), noErr);
    // The call reports the size of the property, which could be larger than the 64 bytes offered.
    // Taking the smaller of the two means only bytes that fit the buffer are kept.
    out.resize(std::min<ByteCount>(size, out.size()));
    return out;
  };
  auto as = [](auto v) {
    const auto* p = reinterpret_cast<const UInt8*>(&v);
    return std::vector<UInt8>(p, p + sizeof v);
  };
  const OSType nibt = fourCC("NIBT");
  EXPECT_EQ(bytes(1, nibt, fourCC("strg")), (std::vector<UInt8>{'G', 'r', 0xC3, 0xBC, 0xC3, 0x9F, 'e'}));
  EXPECT_EQ(bytes(1, nibt, fourCC("ui32")), as(UInt32{0xFFFFFFFE}));
  EXPECT_EQ(bytes(1, nibt, fourCC("bool")), as(Boolean{1}));
  EXPECT_EQ(bytes(1, nibt, fourCC("flt ")), as(Float32{1.5f}));
  EXPECT_EQ(bytes(1, nibt, fourCC("data")), (std::vector<UInt8>{0x00, 0x7F, 0xFF}));
  EXPECT_EQ(bytes(1, nibt, fourCC("ostp")), as(fourCC("Vhlp")));
  EXPECT_EQ(bytes(11, fourCC("VPDE"), fourCC("Vlen")), as(SInt32{6}));
  EXPECT_EQ(bytes(13, fourCC("SPIN"), fourCC("edit")), as(SInt32{11}));
  ByteCount size = 0;
  // The property 'strg' exists on control 1 only. Asking button 2 for it must give the not-found
  // error, so properties have not been attached to the wrong control.
  EXPECT_EQ(GetControlPropertySize(find(2), nibt, fourCC("strg"), &size), controlPropertyNotFoundErr);
}

TEST_F(NibWindow, PopupAndBevelMenus) {
  // The control keeps its menu; this reads the reference and does not release it.
  MenuRef menu = data<MenuRef>(9, kControlPopupButtonMenuRefTag);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(CountMenuItems(menu), 4);
  struct Item {
    const char* text;
    MenuCommand command;
    URefCon refCon;
    bool enabled;
  };
  // Expected in menu order. The separator has an empty text, no command and no reference constant,
  // but still counts as enabled. URefCon is unsigned, so the negative constants are cast from
  // intptr_t to get the same sign-extended bits.
  const Item items[] = {
      {"Letter", fourCC("Ltr "), 1, true},
      {"A4", fourCC("A4  "), static_cast<URefCon>(intptr_t{INT32_MIN}), true},
      {"", 0, 0, true},
      {"Custom...", fourCC("Cust"), static_cast<URefCon>(intptr_t{-1}), false},
  };
  for (MenuItemIndex i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    // Menu items count from 1, the table from 0: item 3, the separator, is items[2].
    const Item& want = items[i - 1];
    CFStringRef s = nullptr;
    ASSERT_EQ(CopyMenuItemTextAsCFString(menu, i, &s), noErr);
    Owned own(s);
    EXPECT_EQ(text(s), want.text);
    MenuCommand command = 0;
    ASSERT_EQ(GetMenuItemCommandID(menu, i, &command), noErr);
    EXPECT_EQ(command, want.command);
    URefCon refCon = 0;
    ASSERT_EQ(GetMenuItemRefCon(menu, i, &refCon), noErr);
    EXPECT_EQ(refCon, want.refCon);
    EXPECT_EQ(bool(IsMenuItemEnabled(menu, i)), want.enabled);
  }
  MenuItemAttributes attrs = 0;
  ASSERT_EQ(GetMenuItemAttributes(menu, 3, &attrs), noErr);
  EXPECT_TRUE(attrs & kMenuItemAttrSeparator);
  // A ticket value read back from a reference constant keeps its sign.
  URefCon refCon = 0;
  GetMenuItemRefCon(menu, 2, &refCon);
  // Casting to 32 bits drops the sign-extended upper half and leaves the value from the nib, which
  // is how a program gets its number back.
  EXPECT_EQ(static_cast<SInt32>(refCon), INT32_MIN);

  MenuRef bevelMenu = nullptr;
  // A bevel button's menu is reached by its own call and not by the popup button's tag.
  ASSERT_EQ(GetBevelButtonMenuRef(find(4), &bevelMenu), noErr);
  ASSERT_NE(bevelMenu, nullptr);
  EXPECT_EQ(CountMenuItems(bevelMenu), 2);
  URefCon coated = 0;
  GetMenuItemRefCon(bevelMenu, 2, &coated);
  EXPECT_EQ(coated, 8u);
}

// Relies on the stderr text that SetUp caught while the window was made. Kinds the toolkit
// replaces must be reported with the control's signature and ID, and kinds it does make must not
// be mentioned that way.
TEST_F(NibWindow, StandInsAndImagesAreReported) {
  for (const char* kind : {"scrollview"}) {
    EXPECT_THAT(printed, HasSubstr(std::string("the toolkit has no ") + kind)) << printed;
  }
  for (const char* kind : {"combobox", "databrowser", "clock"}) {
    EXPECT_THAT(printed, Not(HasSubstr(std::string("the toolkit has no ") + kind))) << printed;
  }
  EXPECT_THAT(printed, HasSubstr("'NIBT' 29"));
  // Only the image the bundle lacks is reported.
  EXPECT_THAT(printed, Not(HasSubstr("ButtonGraphic_MacUp.png"))) << printed;
  EXPECT_THAT(printed, Not(HasSubstr("not supported"))) << printed;
  EXPECT_THAT(printed, HasSubstr("image \"b.png\" of control 'NIBT' 22")) << printed;
}

// Images named in the nib are the bundle's resources, shown as the
// controls' content and drawn.
TEST_F(NibWindow, ImagesAreTheBundlesResources) {
  struct Case {
    SInt32 id;
    ResType tag;
    size_t width, height;
  };
  // Each kind keeps its content under its own tag but in the same record. The sizes are those of
  // the image in pixels and not of the control: the image well is 64 by 64 and its image 6 by 5.
  for (const Case& c : {Case{4, kControlBevelButtonContentTag, 12, 10}, Case{21, kControlImageWellContentTag, 6, 5}}) {
    SCOPED_TRACE(c.id);
    ControlButtonContentInfo content = data<ControlButtonContentInfo>(c.id, c.tag);
    // Fatal and placed first, because the content type says which member of the union is valid;
    // imageRef means something only for this type.
    ASSERT_EQ(content.contentType, kControlContentCGImageRef);
    ASSERT_NE(content.u.imageRef, nullptr);
    EXPECT_EQ(CGImageGetWidth(content.u.imageRef), c.width);
    EXPECT_EQ(CGImageGetHeight(content.u.imageRef), c.height);
  }
  // The image well's middle is the blue of a.png.
  graphics::SurfacePtr picture = ui::renderWindow(window);
  ASSERT_NE(picture, nullptr);
  // The middle of control 21, whose bounds are 140, 320, 204, 384: x is (320 + 384) / 2 = 352 and
  // y is (140 + 204) / 2 = 172.
  uint32_t middle = graphics::pixelAt(picture.get(), 352, 172);
  // The lowest byte of the pixel is blue and the byte at bit 16 is red. Wide limits are used
  // instead of an exact color, so small differences from scaling or color conversion do not
  // matter.
  EXPECT_GT(middle & 0xff, 150u) << std::hex << middle;
  EXPECT_LT((middle >> 16) & 0xff, 80u) << std::hex << middle;
}

TEST_F(NibWindow, WindowsOfOneNibAreIndependentAndOutliveTheReference) {
  WindowRef second = nullptr;
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(CreateWindowFromNib(nib, CFSTR("Everything"), &second), noErr);
  ::testing::internal::GetCapturedStderr();
  DisposeNibReference(nib);
  // Cleared so that TearDown passes null instead of the reference just disposed.
  nib = nullptr;
  // Both sliders start at 30 from the nib. Moving the first one to 80 must leave the second at 30,
  // which shows that the windows share no control state. It also shows that both still work after
  // the reference is gone.
  SetControl32BitValue(find(14), 80);
  ControlID id{fourCC("NIBT"), 14};
  ControlRef other = nullptr;
  ASSERT_EQ(GetControlByID(second, &id, &other), noErr);
  EXPECT_NE(other, find(14));
  EXPECT_EQ(GetControl32BitValue(other), 30);
  // Only the fixture's own window is disposed by TearDown, so this one is the test's to dispose.
  DisposeWindow(second);
}

// Makes a menu that stands directly in the nib, without any window, and follows it into its
// submenu. The submenu hangs on the second item, and its ID comes from the nib as well.
TEST_F(NibBundle, MenuFromNib) {
  IBNibRef nib = nullptr;
  ASSERT_EQ(CreateNibReferenceWithCFBundle(bundle, CFSTR("Everything"), &nib), noErr);
  MenuRef menu = nullptr;
  ASSERT_EQ(CreateMenuFromNib(nib, CFSTR("Finishing"), &menu), noErr);
  EXPECT_EQ(GetMenuID(menu), 200);
  CFStringRef title = nullptr;
  ASSERT_EQ(CopyMenuTitleAsCFString(menu, &title), noErr);
  Owned own(title);
  EXPECT_EQ(text(title), "Finishing");
  ASSERT_EQ(CountMenuItems(menu), 2);
  URefCon refCon = 0;
  GetMenuItemRefCon(menu, 1, &refCon);
  EXPECT_EQ(refCon, URefCon{fourCC("Stp1")});
  MenuRef sub = nullptr;
  ASSERT_EQ(GetMenuItemHierarchicalMenu(menu, 2, &sub), noErr);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(GetMenuID(sub), 201);
  MenuCommand command = 0;
  GetMenuItemCommandID(sub, 1, &command);
  EXPECT_EQ(command, fourCC("Fld1"));
  EXPECT_EQ(GetMenuRetainCount(menu), 1u);  // the caller's reference only
  ReleaseMenu(menu);

  ::testing::internal::CaptureStderr();
  // Starts as a value that is not null, so the null check below proves that a failed call clears
  // the result and does not merely leave it alone.
  MenuRef none = reinterpret_cast<MenuRef>(1);
  EXPECT_EQ(CreateMenuFromNib(nib, CFSTR("Nothing"), &none), kIBCarbonRuntimeCantFindObject);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("\"Nothing\""));
  EXPECT_EQ(none, nullptr);
  DisposeNibReference(nib);
}

TEST_F(NibBundle, MissingNibWindowAndMalformedNibFailWithAMessage) {
  // Not null for the same reason: each failing call below has to reset it.
  IBNibRef nib = reinterpret_cast<IBNibRef>(1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(CreateNibReferenceWithCFBundle(bundle, CFSTR("Absent"), &nib), kIBCarbonRuntimeCantFindNibFile);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("\"Absent\""));
  EXPECT_EQ(nib, nullptr);

  ::testing::internal::CaptureStderr();
  // A nib that exists but cannot be read gives a different error from one that is not found, and
  // the reader's own message, with file and line, is passed on to stderr.
  EXPECT_EQ(CreateNibReferenceWithCFBundle(bundle, CFSTR("Broken"), &nib), coreFoundationUnknownErr);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("Broken.nib:4: unknown control kind \"buton\""));
  EXPECT_EQ(nib, nullptr);

  // A name that would leave the bundle finds nothing.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(CreateNibReferenceWithCFBundle(bundle, CFSTR("../../Resources/English.lproj/Everything"), &nib),
            kIBCarbonRuntimeCantFindNibFile);
  ::testing::internal::GetCapturedStderr();

  ASSERT_EQ(CreateNibReferenceWithCFBundle(bundle, CFSTR("Everything"), &nib), noErr);
  WindowRef window = reinterpret_cast<WindowRef>(1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(CreateWindowFromNib(nib, CFSTR("Window"), &window), kIBCarbonRuntimeCantFindObject);
  // The message names both the nib and the window, so a wrong name can be traced without a
  // debugger.
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("nib \"Everything\" has no window \"Window\""));
  EXPECT_EQ(window, nullptr);
  DisposeNibReference(nib);
}

// Each pointer argument is tried as null in turn, then a reference that has been disposed. These
// are expected to give paramErr with no result.
TEST_F(NibBundle, BadArgumentsAndStaleReferences) {
  IBNibRef nib = nullptr;
  WindowRef window = nullptr;
  EXPECT_EQ(CreateNibReferenceWithCFBundle(nullptr, CFSTR("Everything"), &nib), paramErr);
  EXPECT_EQ(CreateNibReferenceWithCFBundle(bundle, nullptr, &nib), paramErr);
  EXPECT_EQ(CreateNibReferenceWithCFBundle(bundle, CFSTR("Everything"), nullptr), paramErr);
  EXPECT_EQ(CreateWindowFromNib(nullptr, CFSTR("Everything"), &window), paramErr);
  ASSERT_EQ(CreateNibReferenceWithCFBundle(bundle, CFSTR("Everything"), &nib), noErr);
  EXPECT_EQ(CreateWindowFromNib(nib, nullptr, &window), paramErr);
  EXPECT_EQ(CreateWindowFromNib(nib, CFSTR("Second"), nullptr), paramErr);
  DisposeNibReference(nib);
  DisposeNibReference(nib);  // twice: ignored
  DisposeNibReference(nullptr);
  // nib still holds the old pointer value. The call has to recognise a disposed reference without
  // reading through it, since nothing valid may be there any more.
  EXPECT_EQ(CreateWindowFromNib(nib, CFSTR("Second"), &window), paramErr);
  EXPECT_EQ(window, nullptr);
}

// A nib opened again is not parsed again while its file stays the same
// file; a file replaced (another inode) or rewritten (another size or time)
// is read anew, and a fresh file is read every time.
TEST(NibCache, AChangedNibFileIsReadAgain) {
  // An array and not a literal pointer, because mkdtemp writes the name it chose over the six X
  // characters.
  char pattern[] = "/tmp/nib-cache-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  fs::create_directories(folder / "English.lproj");
  {
    // The block closes the stream, so the file is complete on disk before the bundle is opened.
    // Info.plist and English.lproj lie directly in the folder, without the Contents/Resources
    // levels of the fixture bundle.
    std::ofstream info(folder / "Info.plist");
    info << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>CFBundleIdentifier</key><string>com.orvel.test.nibcache</string></dict></plist>\n";
  }
  const fs::path nibFile = folder / "English.lproj/Cached.nib";
  // Writes a minimal nib whose title tells which version was read. age sets the file's time back
  // by that many seconds; 0 leaves the time of writing.
  const auto write = [&](const fs::path& file, const std::string& title, time_t age) {
    {
      // The stream has to be closed before the time is set, because data flushed afterwards would
      // set the modification time to now again.
      std::ofstream out(file, std::ios::trunc);
      out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nib><window name=\"W\" title=\"" << title
          << "\" bounds=\"0 0 100 200\"/></nib>\n";
    }
    if (age) {
      struct timespec times[2];
      // Index 0 is the access time and 1 the modification time. With whole seconds and no
      // nanoseconds, two files written within the same second get identical times.
      times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - age;
      times[0].tv_nsec = times[1].tv_nsec = 0;
      ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }
  };
  const std::string path = folder.string();
  Owned url(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                    static_cast<CFIndex>(path.size()), true));
  CFBundleRef bundle = CFBundleCreate(nullptr, static_cast<CFURLRef>(url.ref));
  ASSERT_NE(bundle, nullptr);
  // Goes the whole way from opening the nib to reading the window's title, and disposes everything
  // again. Anything that survives from one call to the next is therefore kept by the library and
  // not by this test.
  const auto titleNow = [&]() -> std::string {
    IBNibRef nib = nullptr;
    if (CreateNibReferenceWithCFBundle(bundle, CFSTR("Cached"), &nib) != noErr) return "(no nib)";
    WindowRef window = nullptr;
    std::string title = "(no window)";
    if (CreateWindowFromNib(nib, CFSTR("W"), &window) == noErr) {
      CFStringRef t = nullptr;
      CopyWindowTitleAsCFString(window, &t);
      title = text(t);
      if (t) CFRelease(t);
      DisposeWindow(window);
    }
    DisposeNibReference(nib);
    return title;
  };
  const time_t anHourAgo = 3600;
  // An hour old, so the file does not count as fresh and its parsed form may be kept for the next
  // call.
  write(nibFile, "First", anHourAgo);
  EXPECT_EQ(titleNow(), "First");
  EXPECT_EQ(titleNow(), "First");
  // Replaced by another file of the same size and time: another inode.
  write(folder / "English.lproj/next", "Other", anHourAgo);
  // "First" and "Other" have the same length, so the two files agree in size and, normally, in
  // time. They existed side by side before the rename, so their inodes must differ, and that alone
  // has to show the change.
  fs::rename(folder / "English.lproj/next", nibFile);
  EXPECT_EQ(titleNow(), "Other");
  // Rewritten in place to another size.
  write(nibFile, "Longer title", anHourAgo);
  // Truncating and rewriting keeps the inode, and the time is set back as before. The size is what
  // gives it away: the title has grown from 5 to 12 characters.
  EXPECT_EQ(titleNow(), "Longer title");
  // Fresh files, rewritten at once to the same size: each read is new.
  write(nibFile, "Fresh A", 0);
  EXPECT_EQ(titleNow(), "Fresh A");
  write(nibFile, "Fresh B", 0);
  // "Fresh A" and "Fresh B" have the same length and are written to the same inode, perhaps within
  // one tick of the file's clock. None of the three marks need differ, so this passes only because
  // a fresh file is not taken from an earlier parse.
  EXPECT_EQ(titleNow(), "Fresh B");
  // Broken now: the failure is reported, not an earlier parse.
  {
    // Leaves an unfinished tag, so parsing must fail. If the last good parse were used instead,
    // titleNow would return "Fresh B".
    std::ofstream out(nibFile, std::ios::trunc);
    out << "<nib><window name=\"W\"";
  }
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(titleNow(), "(no nib)");
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("Cached.nib"));
  CFRelease(bundle);
  fs::remove_all(folder);
}

// CreateNibReference takes no bundle and searches the main bundle of the running program, here the
// test program. It follows the same rules as the call with a bundle: a name that is not found and
// a null name give different errors.
TEST(NibMainBundle, NibMissingFromTheMainBundle) {
  IBNibRef nib = nullptr;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(CreateNibReference(CFSTR("NoSuchNibAnywhere"), &nib), kIBCarbonRuntimeCantFindNibFile);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(nib, nullptr);
  EXPECT_EQ(CreateNibReference(nullptr, &nib), paramErr);
}

}  // namespace
