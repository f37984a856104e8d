// Steps: building them and describing them in the script syntax.
#include <array>
#include <cstdio>
#include <utility>

#include "platform/robot.h"
#include "platform/robot/Text.h"

namespace robot {

namespace text {

// The reverse of what tokenize does with a quoted string. Line breaks have to be escaped because a
// step takes up one line. Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
std::string quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20
        // without the cast.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char buf[8];
          // Always two digits, as the reader requires: byte 7 becomes \x07. That is four
          // characters and a terminator, which fit in buf.
          std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// The highest byte comes first, the reverse of codeOf in the script reader: 0x6F6B2020 gives "ok
// ".
std::string fourCCBytes(UInt32 code) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((code >> shift) & 0xFF);
  return s;
}

// Quoted in all cases, so that spaces in a code survive being read back.
std::string fourCC(UInt32 code) { return quote(fourCCBytes(code)); }

namespace {
struct KeyName {
  const char* name;
  UInt32 code;
};
// keyCode and keyName both search this table, so a name read from a script prints as the same
// name. Here delete means the backspace character.
constexpr std::array<KeyName, 6> kKeys = {{{"return", kReturnCharCode},
                                           {"enter", kEnterCharCode},
                                           {"escape", kEscapeCharCode},
                                           {"tab", kTabCharCode},
                                           {"delete", kBackspaceCharCode},
                                           {"space", kSpaceCharCode}}};
// The order must match the enumerators of Button, because buttonNamed and buttonName convert
// between the index and the enum by a plain cast.
constexpr std::array<const char*, 4> kButtons = {"default", "alternate", "other", "cancel"};
}  // namespace

// The match is exact, including case, and an unknown name gives no value.
std::optional<UInt32> keyCode(std::string_view name) {
  for (const KeyName& k : kKeys)
    if (name == k.name) return k.code;
  return std::nullopt;
}

// A code that isn't in the table comes out as its decimal number.
std::string keyName(UInt32 code) {
  for (const KeyName& k : kKeys)
    if (code == k.code) return k.name;
  return std::to_string(code);
}

// The position found is the button's value: other is at index 2 and becomes the Button with value
// 2.
std::optional<Button> buttonNamed(std::string_view name) {
  for (size_t i = 0; i < kButtons.size(); ++i)
    if (name == kButtons[i]) return static_cast<Button>(i);
  return std::nullopt;
}

}  // namespace text

namespace text {
// Decimal numbers in the order in which the script reader takes them: red, green, blue.
std::string rgb(const RGBColor& c) {
  return std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue);
}
}  // namespace text

// The index isn't checked, so button must be one of the four values that have a name in the table.
const char* buttonName(Button button) { return text::kButtons[static_cast<size_t>(button)]; }

// A title is always quoted, which sets it apart from an ID. The signature is quoted only when the
// bare form would not be read back as one word.
std::string Target::describe() const {
  if (!byID_) return text::quote(title_);
  std::string sig = text::fourCCBytes(id_.signature);
  bool plain = true;
  // A space, colon, quote or # would end or split a bare word. Bytes from 0x80 up fail one of the
  // two range tests whether char is signed or not. So signature "ab c" with ID 12 prints as "ab
  // c":12.
  for (char c : sig)
    if (c <= 0x20 || c > 0x7E || c == ':' || c == '"' || c == '#') plain = false;
  return (plain ? sig : text::quote(sig)) + ":" + std::to_string(id_.id);
}

// A bare number is an index and quotes mean text, so an item whose text is 3 can't be mistaken for
// the third item.
std::string Item::describe() const { return byIndex_ ? std::to_string(index_) : text::quote(text_); }

// Which fields mean something depends on kind: number, for one, is a part code, a key, a row, a
// font size or a click count. A change in how a builder fills a field has to be matched in its
// case here.
std::string Step::describe() const {
  // Empty for steps without a target, such as command or key, whose cases don't use it.
  std::string t = target ? target->describe() : std::string();
  // For the kinds with two opposite words; flag picks the word, as in the script reader's table.
  auto state = [&](const char* on, const char* off) { return std::string(flag ? on : off) + " " + t; };
  switch (kind) {
    case Kind::Click: return "click " + t + (number ? " part " + std::to_string(number) : std::string());
    case Kind::Type: return "type " + t + " " + text::quote(text);
    case Kind::Append: return "append " + t + " " + text::quote(text);
    case Kind::Paste: return "paste " + t + " " + text::quote(text);
    case Kind::Choose: {
      std::string s = "choose " + t;
      for (const Item& item : path) s += " " + item.describe();
      return s;
    }
    // number also holds signed values for other kinds, so the code is cast back to the unsigned
    // form before it is split into bytes.
    case Kind::Command: return "command " + text::fourCC(static_cast<UInt32>(number));
    case Kind::Key: return "key " + text::keyName(static_cast<UInt32>(number));
    case Kind::ExpectText: return "expect-text " + t + " " + text::quote(text);
    case Kind::ExpectValue: return "expect-value " + t + " " + std::to_string(number);
    case Kind::ExpectEnabled: return state("expect-enabled", "expect-disabled");
    case Kind::ExpectActive: return state("expect-active", "expect-inactive");
    case Kind::ExpectVisible: return state("expect-visible", "expect-hidden");
    case Kind::ExpectItems: {
      std::string s = "expect-items " + t;
      for (const std::string& item : texts) s += " " + text::quote(item);
      return s;
    }
    case Kind::ExpectSelected: return "expect-selected " + t + " " + text::quote(text);
    case Kind::WaitEnabled: {
      char secs[32];
      // %g drops trailing zeros and keeps six significant digits: 5.0 prints as 5, and 1234.567 as
      // 1234.57.
      std::snprintf(secs, sizeof secs, "%g", seconds);
      return state("wait-enabled", "wait-disabled") + " " + secs;
    }
    case Kind::WaitUntil: return "wait-until " + text::quote(text);
    case Kind::Call: return "call " + text::quote(text);
    case Kind::Answer:
      return std::string("answer-alert ") + buttonName(button) + (text.empty() ? "" : " " + text::quote(text));
    // answerColor sets the color but not flag, so this relies on a new Step starting with flag
    // true; cancelColor clears it.
    case Kind::AnswerColor: return flag ? "answer-color " + text::rgb(color) : std::string("answer-color cancel");
    case Kind::DropColor: return "drop-color " + t + " " + text::rgb(color);
    case Kind::Drag: return "drag " + t + " " + (destination ? destination->describe() : std::string());
    case Kind::ChooseFont: return "choose-font " + text::quote(text) + " " + std::to_string(number);
    case Kind::CloseFontPanel: return "close-font-panel";
    case Kind::Snapshot: return "snapshot " + text::quote(text);
    case Kind::ClickRow: {
      // The builders always store one item, but a step passed to add() may have none, and path[0]
      // would then be out of range.
      std::string row = path.empty() ? std::string("?") : path[0].describe();
      // Single and double clicks share this kind, and number holds the click count.
      if (number == 2) return "double-click-row " + t + " " + row;
      return "click-row " + t + " " + row + (flag ? " extend" : "");
    }
    case Kind::ClickHeader: return "click-header " + t + " " + (path.empty() ? std::string("?") : path[0].describe());
    case Kind::ExpectRow: {
      std::string s = "expect-row " + t + " " + std::to_string(number);
      for (const std::string& cell : texts) s += " " + text::quote(cell);
      return s;
    }
    case Kind::AnswerFile: {
      // No paths means the dialog is cancelled, so this has to be tested before flag chooses
      // between the two other words.
      if (texts.empty()) return "cancel-file-dialog";
      std::string s = flag ? "save-as" : "choose-file";
      for (const std::string& path : texts) s += " " + text::quote(path);
      return s;
    }
  }
  return "?";
}

// The reference is good only until the next step is added, because the vector may then move its
// elements. Builders therefore fill in the fields at once and don't keep it.
Step& Steps::push(Step::Kind kind, std::optional<Target> target) {
  steps_.emplace_back();
  steps_.back().kind = kind;
  steps_.back().target = std::move(target);
  return steps_.back();
}

// Takes a finished step as it is, without checking that the fields its kind needs are filled in.
Steps& Steps::add(Step step) {
  steps_.push_back(std::move(step));
  return *this;
}

Steps& Steps::click(Target control, ControlPartCode part) {
  push(Step::Kind::Click, std::move(control)).number = part;
  return *this;
}

Steps& Steps::type(Target field, std::string text) {
  push(Step::Kind::Type, std::move(field)).text = std::move(text);
  return *this;
}

Steps& Steps::append(Target field, std::string text) {
  push(Step::Kind::Append, std::move(field)).text = std::move(text);
  return *this;
}

Steps& Steps::paste(Target field, std::string text) {
  push(Step::Kind::Paste, std::move(field)).text = std::move(text);
  return *this;
}

// A single item is stored as a path of length one, so Choose steps have the same form however they
// were built.
Steps& Steps::choose(Target control, Item item) { return choose(std::move(control), std::vector<Item>{std::move(item)}); }

Steps& Steps::choose(Target control, std::vector<Item> path) {
  push(Step::Kind::Choose, std::move(control)).path = std::move(path);
  return *this;
}

Steps& Steps::command(UInt32 commandID) {
  push(Step::Kind::Command).number = commandID;
  return *this;
}

Steps& Steps::pressKey(UInt32 charCode) {
  push(Step::Kind::Key).number = charCode;
  return *this;
}

Steps& Steps::expectText(Target control, std::string text) {
  push(Step::Kind::ExpectText, std::move(control)).text = std::move(text);
  return *this;
}

Steps& Steps::expectValue(Target control, SInt32 value) {
  push(Step::Kind::ExpectValue, std::move(control)).number = value;
  return *this;
}

Steps& Steps::expectEnabled(Target control, bool enabled) {
  push(Step::Kind::ExpectEnabled, std::move(control)).flag = enabled;
  return *this;
}

Steps& Steps::expectActive(Target control, bool active) {
  push(Step::Kind::ExpectActive, std::move(control)).flag = active;
  return *this;
}

Steps& Steps::expectVisible(Target control, bool visible) {
  push(Step::Kind::ExpectVisible, std::move(control)).flag = visible;
  return *this;
}

Steps& Steps::expectItems(Target control, std::vector<std::string> texts) {
  push(Step::Kind::ExpectItems, std::move(control)).texts = std::move(texts);
  return *this;
}

Steps& Steps::expectSelected(Target control, std::string text) {
  push(Step::Kind::ExpectSelected, std::move(control)).text = std::move(text);
  return *this;
}

// The seconds are stored as given; the limit of 3600 is applied only by the script reader.
Steps& Steps::waitEnabled(Target control, bool enabled, double seconds) {
  Step& s = push(Step::Kind::WaitEnabled, std::move(control));
  s.flag = enabled;
  s.seconds = seconds;
  return *this;
}

// The condition is stored here and not run, so whatever it captures must stay valid until the step
// has been carried out. The description is all that describe() can show of it.
Steps& Steps::waitUntil(std::string description, std::function<bool(WindowRef)> condition, double seconds) {
  Step& s = push(Step::Kind::WaitUntil);
  s.text = std::move(description);
  s.condition = std::move(condition);
  s.seconds = seconds;
  return *this;
}

// As with waitUntil, the action is only stored. For a step read from a script, the description is
// the call's name, so describe() gives back the original line.
Steps& Steps::call(std::string description, std::function<void(WindowRef)> action) {
  Step& s = push(Step::Kind::Call);
  s.text = std::move(description);
  s.action = std::move(action);
  return *this;
}

// An empty header is left out by describe(), so the step then prints as the button alone.
Steps& Steps::answer(Button button, std::string expectedHeader) {
  Step& s = push(Step::Kind::Answer);
  s.button = button;
  s.text = std::move(expectedHeader);
  return *this;
}

Steps& Steps::answerColor(RGBColor color) {
  push(Step::Kind::AnswerColor).color = color;
  return *this;
}

// Uses the same kind as answerColor; with flag false the color field has no meaning and is left
// alone.
Steps& Steps::cancelColor() {
  push(Step::Kind::AnswerColor).flag = false;
  return *this;
}

Steps& Steps::dropColor(Target control, RGBColor color) {
  push(Step::Kind::DropColor, std::move(control)).color = color;
  return *this;
}

// The start goes into target, like the control of other steps, and the end into destination, which
// only this builder sets.
Steps& Steps::drag(Target from, Target to) {
  push(Step::Kind::Drag, std::move(from)).destination = std::move(to);
  return *this;
}

Steps& Steps::chooseFont(std::string name, SInt32 size) {
  Step& s = push(Step::Kind::ChooseFont);
  s.text = std::move(name);
  s.number = size;
  return *this;
}

Steps& Steps::closeFontPanel() {
  push(Step::Kind::CloseFontPanel);
  return *this;
}

Steps& Steps::snapshot(std::string pngFile) {
  push(Step::Kind::Snapshot).text = std::move(pngFile);
  return *this;
}

// The row is stored as a path of one item, which describe() reads as path[0]. number is set to 1
// to mark a single click.
Steps& Steps::clickRow(Target list, Item row, bool extend) {
  Step& s = push(Step::Kind::ClickRow, std::move(list));
  s.path = {std::move(row)};
  s.flag = extend;
  s.number = 1;
  return *this;
}

// Builds a plain click first, then changes the step just added; steps_.back() is that step because
// clickRow has just pushed it.
Steps& Steps::doubleClickRow(Target list, Item row) {
  clickRow(std::move(list), std::move(row), false);
  steps_.back().number = 2;
  return *this;
}

Steps& Steps::clickHeader(Target list, Item column) {
  push(Step::Kind::ClickHeader, std::move(list)).path = {std::move(column)};
  return *this;
}

// The row is stored as given. The script reader accepts only rows from 1 up, but callers in code
// aren't checked here.
Steps& Steps::expectRow(Target list, int row, std::vector<std::string> cells) {
  Step& s = push(Step::Kind::ExpectRow, std::move(list));
  s.number = row;
  s.texts = std::move(cells);
  return *this;
}

// Describes the steps from index first to the end; with three steps, first = 2 gives just the last
// one. If first is at or past the end, the result is "none". The commas are for a reader of
// messages and aren't script syntax.
std::string Steps::describe(size_t first) const {
  std::string s;
  for (size_t i = first; i < steps_.size(); ++i) {
    if (!s.empty()) s += ", ";
    s += steps_[i].describe();
  }
  return s.empty() ? "none" : s;
}

}  // namespace robot
