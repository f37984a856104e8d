// The text form of robot steps (the syntax is documented in robot.h): a
// reader of outside input, so every bad line gives an error naming the
// line, never a guess.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

#include "platform/robot.h"
#include "platform/robot/Text.h"

namespace robot {

namespace {

// The actions offered to call steps.
std::map<std::string, ScriptAction>& offeredCalls() {
  // A function-local static is built on first use, so an offer made from another file's static
  // initializer still finds a ready map.
  static std::map<std::string, ScriptAction> calls;
  return calls;
}

}  // namespace

// Offering a name again replaces the earlier action. An empty action is stored as well, which is
// why the call step tests for one when it runs.
void offerScriptCall(const std::string& name, ScriptAction action) { offeredCalls()[name] = std::move(action); }
// Parsed call steps keep only the name, so once the map is cleared they fail when run instead of
// reaching a withdrawn action.
void withdrawScriptCalls() { offeredCalls().clear(); }

namespace {

// 16 * 1,048,576 = 16,777,216 bytes. The size is checked after each block is added, so memory use
// can pass this by at most one read buffer.
constexpr size_t kMaxScriptBytes = 16u << 20;
constexpr double kMaxWaitSeconds = 3600;

// The kind records how the token was written, and Args relies on it: a quoted "12" is a String and
// is refused as a number. An unquoted VPDE:1 stays a Word and is split later by Args::control;
// only a quoted signature gives an ID.
struct Token {
  enum class Kind { Word, String, ID } kind = Kind::Word;
  std::string text;  // the word or the unescaped string (ID: the signature)
  SInt32 id = 0;     // ID
};

// Where a parse went wrong; the line number is added by the caller.
struct Error {
  // Empty means no error. The parser tests this text rather than a separate flag, so each failure
  // must set a message that is not empty.
  std::string message;
};

// Accepts a decimal number that fills the whole of s, with min and max included. from_chars skips
// no leading space and takes no plus sign. On failure *out keeps its old value.
bool parseInt(std::string_view s, SInt64 min, SInt64 max, SInt64* out) {
  SInt64 v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Text such as 12x parses as 12 but stops at the x, so the end test refuses it. Empty text and
  // numbers too large for 64 bits are reported through ec.
  if (ec != std::errc() || end != s.data() + s.size() || v < min || v > max) return false;
  *out = v;
  return true;
}

// Gives 0 to 15, or -1 for any other character, so callers need only test the sign. B gives 11.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits a line into tokens; a # outside quotes ends it.
std::vector<Token> tokenize(std::string_view line, Error* error) {
  // An error returns an empty list, just as a blank or comment line does. Callers must look at the
  // error's message to tell them apart.
  std::vector<Token> tokens;
  size_t i = 0;
  auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
  while (i < line.size()) {
    char c = line[i];
    if (isSpace(c)) {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token t;
    if (c == '"') {
      t.kind = Token::Kind::String;
      bool closed = false;
      // When a closing quote is found, i is left just past it; the checks for a colon or a missing
      // space below depend on that position.
      for (++i; i < line.size(); ++i) {
        char d = line[i];
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        if (d != '\\') {
          t.text += d;
          continue;
        }
        // A backslash as the last character leaves closed false, so the line is reported as an
        // unclosed string.
        if (++i >= line.size()) break;
        switch (line[i]) {
          case '"': t.text += '"'; break;
          case '\\': t.text += '\\'; break;
          case 'n': t.text += '\n'; break;
          case 't': t.text += '\t'; break;
          case 'x': {
            // The bounds are tested before each read, so a line that ends in \x4 yields -1 for the
            // second digit instead of reading past the view.
            int hi = i + 1 < line.size() ? hexDigit(line[i + 1]) : -1;
            int lo = i + 2 < line.size() ? hexDigit(line[i + 2]) : -1;
            if (hi < 0 || lo < 0) {
              error->message = "\\x needs two hexadecimal digits";
              return {};
            }
            // Exactly two digits are used: \x41B has hi 4 and lo 1, giving byte 65 (A), and the B
            // that follows is ordinary text.
            t.text += static_cast<char>(hi * 16 + lo);
            // i stands on the x; this moves it to the second digit, and the loop's own ++i then
            // passes it.
            i += 2;
            break;
          }
          default:
            error->message = std::string("unknown escape \\") + line[i];
            return {};
        }
      }
      if (!closed) {
        error->message = "a string is not closed";
        return {};
      }
      // "ab c":12 is a control ID with a quoted signature.
      if (i < line.size() && line[i] == ':') {
        // The number runs to the next space, tab, # or the end of the line. In "ab c":12 it is the
        // 12 after the colon.
        size_t start = ++i;
        while (i < line.size() && !isSpace(line[i]) && line[i] != '#') ++i;
        SInt64 id = 0;
        // The signature's length is counted in bytes after unescaping, so an escape such as \x01
        // counts as one. A colon with nothing after it fails in parseInt.
        if (t.text.size() != 4 || !parseInt(line.substr(start, i - start), INT32_MIN, INT32_MAX, &id)) {
          error->message = "a control ID is a four-character signature and a number, e.g. VPDE:1";
          return {};
        }
        t.kind = Token::Kind::ID;
        t.id = static_cast<SInt32>(id);
      } else if (i < line.size() && !isSpace(line[i]) && line[i] != '#') {
        // Text glued to a closing quote, as in "a"b, is refused rather than split into two tokens.
        // A # may follow directly, since it starts a comment.
        error->message = "a string must be followed by a space";
        return {};
      }
    } else {
      // Bare words are taken as written, with no escapes. A # ends one even without a space before
      // it: VPDE:1#note gives VPDE:1.
      size_t start = i;
      while (i < line.size() && !isSpace(line[i]) && line[i] != '#' && line[i] != '"') ++i;
      t.text = std::string(line.substr(start, i - start));
      if (i < line.size() && line[i] == '"') {
        error->message = "a quote inside " + text::quote(t.text);
        return {};
      }
    }
    tokens.push_back(std::move(t));
  }
  return tokens;
}

// The first byte becomes the highest: "ok  " gives 0x6F6B2020. Without the unsigned cast, a byte
// from 0x80 up could be sign-extended and overwrite the bytes before it. More than four bytes
// would push the first ones out, so callers pass exactly four.
UInt32 codeOf(std::string_view bytes) {
  UInt32 code = 0;
  for (char c : bytes) code = (code << 8) | static_cast<unsigned char>(c);
  return code;
}

// Reads the arguments of one step.
class Args {
 public:
  // Both the tokens and the error are held by reference or pointer and must outlive this reader.
  // The error must start out empty, because ok() judges by its message.
  Args(const std::vector<Token>& tokens, Error* error) : tokens_(tokens), error_(error) {}

  bool more() const { return pos_ < tokens_.size(); }
  bool ok() const { return error_->message.empty(); }

  // Keeps the first message, so a later failure that merely follows from it can't hide the cause.
  // It returns false so that parsers can return its result directly.
  bool bad(const std::string& message) {
    if (ok()) error_->message = message;
    return false;
  }

  // Takes a quoted title, a quoted signature with an ID, or a bare SIG:ID. For VPDE:1 the colon is
  // at index 4, the four bytes before it become the signature and the rest is parsed as the
  // number.
  std::optional<Target> control() {
    if (!more()) {
      bad("missing the control (SIG:ID or a quoted title)");
      return std::nullopt;
    }
    const Token& t = tokens_[pos_++];
    if (t.kind == Token::Kind::String) return Target(t.text);
    if (t.kind == Token::Kind::ID) return Target(codeOf(t.text), t.id);
    // This finds the first colon, so a signature that itself contains one has to be written in the
    // quoted form.
    size_t colon = t.text.find(':');
    SInt64 id = 0;
    if (colon == 4 && parseInt(std::string_view(t.text).substr(5), INT32_MIN, INT32_MAX, &id))
      return Target(codeOf(std::string_view(t.text).substr(0, 4)), static_cast<SInt32>(id));
    bad("expected a control (SIG:ID or a quoted title), found " + t.text);
    return std::nullopt;
  }

  // The what text only completes the message. On a mismatch the token is not consumed, so a loop
  // that calls this must also test ok() to end.
  std::optional<std::string> string(const char* what) {
    if (!more() || tokens_[pos_].kind != Token::Kind::String) {
      bad(std::string("missing ") + what + " (a quoted string)");
      return std::nullopt;
    }
    return tokens_[pos_++].text;
  }

  // Both limits are included and appear in the message. The position moves only on success.
  std::optional<SInt64> integer(const char* what, SInt64 min, SInt64 max) {
    SInt64 v = 0;
    if (!more() || tokens_[pos_].kind != Token::Kind::Word || !parseInt(tokens_[pos_].text, min, max, &v)) {
      bad(std::string("missing ") + what + " (a whole number from " + std::to_string(min) + " to " +
          std::to_string(max) + ")");
      return std::nullopt;
    }
    ++pos_;
    return v;
  }

  // The code may be bare or quoted, but one with spaces has to be quoted because a space ends a
  // bare word. A colon is refused in both forms, which keeps a short control ID such as V:12 from
  // passing as a code.
  std::optional<UInt32> code() {
    if (more()) {
      const Token& t = tokens_[pos_];
      if (t.text.size() == 4 && t.kind != Token::Kind::ID && t.text.find(':') == std::string::npos) {
        ++pos_;
        return codeOf(t.text);
      }
    }
    bad("missing the four-character code (e.g. \"ok  \")");
    return std::nullopt;
  }

  // Quotes decide the meaning: "3" is an item whose text is 3, while a bare 3 is the third item.
  // Indexes count from 1.
  std::optional<Item> item() {
    if (more() && tokens_[pos_].kind == Token::Kind::String) return Item(tokens_[pos_++].text);
    SInt64 index = 0;
    if (!more() || tokens_[pos_].kind != Token::Kind::Word || !parseInt(tokens_[pos_].text, 1, 65535, &index)) {
      bad("missing a menu item (a quoted text or an index from 1 to 65535)");
      return std::nullopt;
    }
    ++pos_;
    return Item(static_cast<int>(index));
  }

  // Each component is read only if the one before it was, so the message names the first that is
  // missing. Having b therefore means that all three are present.
  std::optional<RGBColor> color() {
    std::optional<SInt64> r = integer("the red component", 0, 65535);
    std::optional<SInt64> g = r ? integer("the green component", 0, 65535) : std::nullopt;
    std::optional<SInt64> b = g ? integer("the blue component", 0, 65535) : std::nullopt;
    if (!b) return std::nullopt;
    return RGBColor{static_cast<UInt16>(*r), static_cast<UInt16>(*g), static_cast<UInt16>(*b)};
  }

  // An optional bare word, e.g. the seconds of a wait.
  const Token* peekWord() const {
    // Null at the end of the line or when the next token is quoted. The pointer leads into the
    // token list, and skip() does not invalidate it.
    return more() && tokens_[pos_].kind == Token::Kind::Word ? &tokens_[pos_] : nullptr;
  }
  void skip() { ++pos_; }

  // Step parsers call this before they dereference their optionals. A failed read leaves both an
  // empty optional and an error message, so true here means that the required values exist. It
  // also refuses leftover tokens.
  bool done() {
    if (!ok()) return false;
    if (more()) return bad("unexpected " + describe(tokens_[pos_]));
    return true;
  }

  static std::string describe(const Token& t) {
    return t.kind == Token::Kind::String ? text::quote(t.text) : t.text;
  }

 private:
  const std::vector<Token>& tokens_;
  Error* error_;
  size_t pos_ = 1;  // after the keyword
};

// The expectation and wait keywords that take a control and a state.
struct StateWord {
  // Each kind has two words here, and flag tells them apart: true for the first state, false for
  // its opposite.
  const char* word;
  Step::Kind kind;
  bool flag;
};
constexpr StateWord kStateWords[] = {
    {"expect-enabled", Step::Kind::ExpectEnabled, true}, {"expect-disabled", Step::Kind::ExpectEnabled, false},
    {"expect-active", Step::Kind::ExpectActive, true},   {"expect-inactive", Step::Kind::ExpectActive, false},
    {"expect-visible", Step::Kind::ExpectVisible, true}, {"expect-hidden", Step::Kind::ExpectVisible, false},
    {"wait-enabled", Step::Kind::WaitEnabled, true},     {"wait-disabled", Step::Kind::WaitEnabled, false},
};

// The optional seconds of a wait (the next word when there is one); false
// with the error set for a word that is not a number from 0 to 3600.
bool waitSeconds(Args& args, double* seconds) {
  // With no bare word the caller's default stays in place. A quoted token also ends up here and is
  // then refused by done().
  if (!args.peekWord()) return true;
  const std::string& w = args.peekWord()->text;
  char* end = nullptr;
  // strtod reports overflow through errno but never clears it, so an old value would make a good
  // number look bad.
  errno = 0;
  *seconds = std::strtod(w.c_str(), &end);
  // *end catches trailing characters, as in 5s. strtod also accepts inf and nan, which the finite
  // test turns away. Both 0 and 3600 pass.
  if (w.empty() || *end || errno || !std::isfinite(*seconds) || *seconds < 0 || *seconds > kMaxWaitSeconds)
    return args.bad("the seconds of a wait are a number from 0 to 3600, found " + w);
  args.skip();
  return true;
}

// Parses one step line into steps; false with the error set.
bool parseStep(const std::vector<Token>& tokens, Steps* steps, Error* error) {
  // The list must not be empty, and its first token must be a Word; parseScript checks both before
  // calling.
  const std::string& word = tokens[0].text;
  Args args(tokens, error);

  if (word == "click") {
    std::optional<Target> control = args.control();
    // 0 stands for no part given, and Step::describe leaves the part out for that value.
    SInt64 part = 0;
    if (control && args.peekWord() && args.peekWord()->text == "part") {
      args.skip();
      std::optional<SInt64> p = args.integer("the part code", INT16_MIN, INT16_MAX);
      if (!p) return false;
      part = *p;
    }
    if (!args.done()) return false;
    steps->click(*control, static_cast<ControlPartCode>(part));
    return true;
  }
  if (word == "type" || word == "append" || word == "paste") {
    std::optional<Target> control = args.control();
    std::optional<std::string> text = control ? args.string("the text") : std::nullopt;
    if (!args.done()) return false;
    if (word == "type") steps->type(*control, *text);
    if (word == "append") steps->append(*control, *text);
    if (word == "paste") steps->paste(*control, *text);
    return true;
  }
  if (word == "choose") {
    std::optional<Target> control = args.control();
    std::vector<Item> path;
    // An empty path enters the loop even with no tokens left, so that item() reports the missing
    // item. The ok() test is what stops the loop after a failure, since item() leaves a bad token
    // in place.
    while (control && args.ok() && (path.empty() || args.more())) {
      std::optional<Item> item = args.item();
      if (item) path.push_back(*item);
    }
    if (!args.done()) return false;
    steps->choose(*control, path);
    return true;
  }
  if (word == "command") {
    std::optional<UInt32> code = args.code();
    if (!args.done()) return false;
    steps->command(*code);
    return true;
  }
  if (word == "key") {
    // Only names in the key table are accepted. Step::describe prints other codes as numbers, and
    // those can't be read back here.
    std::optional<UInt32> key = args.peekWord() ? text::keyCode(args.peekWord()->text) : std::nullopt;
    if (!key) return args.bad("missing the key: return, enter, escape, tab, delete or space");
    args.skip();
    if (!args.done()) return false;
    steps->pressKey(*key);
    return true;
  }
  if (word == "expect-text" || word == "expect-selected") {
    std::optional<Target> control = args.control();
    std::optional<std::string> text = control ? args.string("the text") : std::nullopt;
    if (!args.done()) return false;
    if (word == "expect-text") steps->expectText(*control, *text);
    if (word == "expect-selected") steps->expectSelected(*control, *text);
    return true;
  }
  if (word == "expect-value") {
    std::optional<Target> control = args.control();
    std::optional<SInt64> value = control ? args.integer("the value", INT32_MIN, INT32_MAX) : std::nullopt;
    if (!args.done()) return false;
    steps->expectValue(*control, static_cast<SInt32>(*value));
    return true;
  }
  if (word == "expect-items") {
    std::optional<Target> control = args.control();
    std::vector<std::string> texts;
    // No texts at all is accepted and gives a step with an empty list.
    while (control && args.ok() && args.more()) {
      std::optional<std::string> text = args.string("an item text");
      if (text) texts.push_back(*text);
    }
    if (!args.done()) return false;
    steps->expectItems(*control, texts);
    return true;
  }
  for (const StateWord& s : kStateWords) {
    if (word != s.word) continue;
    std::optional<Target> control = args.control();
    double seconds = kDefaultWaitSeconds;
    // Only the wait words read seconds. In expect-enabled VPDE:1 5 the 5 is left over, and done()
    // reports it as unexpected.
    if (control && s.kind == Step::Kind::WaitEnabled && !waitSeconds(args, &seconds)) return false;
    if (!args.done()) return false;
    if (s.kind == Step::Kind::ExpectEnabled) steps->expectEnabled(*control, s.flag);
    if (s.kind == Step::Kind::ExpectActive) steps->expectActive(*control, s.flag);
    if (s.kind == Step::Kind::ExpectVisible) steps->expectVisible(*control, s.flag);
    if (s.kind == Step::Kind::WaitEnabled) steps->waitEnabled(*control, s.flag, seconds);
    return true;
  }
  if (word == "answer-alert") {
    std::optional<Button> button = args.peekWord() ? text::buttonNamed(args.peekWord()->text) : std::nullopt;
    if (!button) return args.bad("missing the button: default, alternate, other or cancel");
    args.skip();
    std::string header;
    // Leaving out the header and giving an empty string build the same step.
    if (args.more()) {
      std::optional<std::string> h = args.string("the expected header");
      if (!h) return false;
      header = *h;
    }
    if (!args.done()) return false;
    steps->answer(*button, header);
    return true;
  }
  if (word == "answer-color") {
    // This comes before color(), which would otherwise report cancel as a missing red component.
    if (args.peekWord() && args.peekWord()->text == "cancel") {
      args.skip();
      if (!args.done()) return false;
      steps->cancelColor();
      return true;
    }
    std::optional<RGBColor> color = args.color();
    if (!args.done()) return false;
    steps->answerColor(*color);
    return true;
  }
  if (word == "click-row" || word == "double-click-row" || word == "click-header") {
    std::optional<Target> control = args.control();
    std::optional<Item> at = control ? args.item() : std::nullopt;
    bool extend = false;
    // Only click-row reads this word; after the other two it stays unread and done() refuses it.
    if (at && word == "click-row" && args.peekWord() && args.peekWord()->text == "extend") {
      args.skip();
      extend = true;
    }
    if (!args.done()) return false;
    if (word == "click-row") steps->clickRow(*control, *at, extend);
    if (word == "double-click-row") steps->doubleClickRow(*control, *at);
    if (word == "click-header") steps->clickHeader(*control, *at);
    return true;
  }
  if (word == "wait-rows") {
    std::optional<Target> control = args.control();
    std::optional<SInt64> count = control ? args.integer("the number of rows", 0, INT32_MAX) : std::nullopt;
    double seconds = kDefaultWaitSeconds;
    // The first number is the row count and the second the seconds: wait-rows VPDE:1 3 10 waits up
    // to 10 seconds for 3 rows.
    if (count && !waitSeconds(args, &seconds)) return false;
    if (!args.done()) return false;
    // Plain copies for the lambda to capture by value, because it runs after this function and its
    // optionals are gone.
    const Target list = *control;
    const size_t rows = static_cast<size_t>(*count);
    // There is no step kind for this word, so it becomes a WaitUntil step whose description
    // carries the original wording.
    steps->waitUntil("wait-rows " + list.describe() + " " + std::to_string(rows),
                     [list, rows](WindowRef window) {
                       // The control is looked up anew at each test, so a list that appears later
                       // is still found. A result without rows counts as not yet met.
                       auto shown = tableRows(findControl(window, list));
                       return shown && shown->size() == rows;
                     },
                     seconds);
    return true;
  }
  if (word == "expect-row") {
    std::optional<Target> control = args.control();
    std::optional<SInt64> row = control ? args.integer("the row", 1, INT32_MAX) : std::nullopt;
    std::vector<std::string> cells;
    // Cells are optional; with none, the step holds the row number and an empty list.
    while (row && args.ok() && args.more()) {
      std::optional<std::string> cell = args.string("a cell text");
      if (cell) cells.push_back(*cell);
    }
    if (!args.done()) return false;
    steps->expectRow(*control, static_cast<int>(*row), cells);
    return true;
  }
  if (word == "drop-color") {
    std::optional<Target> control = args.control();
    std::optional<RGBColor> color = control ? args.color() : std::nullopt;
    if (!args.done()) return false;
    steps->dropColor(*control, *color);
    return true;
  }
  if (word == "drag") {
    std::optional<Target> from = args.control();
    std::optional<Target> to = from ? args.control() : std::nullopt;
    if (!args.done()) return false;
    steps->drag(*from, *to);
    return true;
  }
  if (word == "choose-font") {
    std::optional<std::string> name = args.string("the font's name");
    std::optional<SInt64> size = name ? args.integer("the size", 1, 32767) : std::nullopt;
    if (!args.done()) return false;
    steps->chooseFont(*name, static_cast<SInt32>(*size));
    return true;
  }
  if (word == "close-font-panel") {
    if (!args.done()) return false;
    steps->closeFontPanel();
    return true;
  }
  if (word == "choose-file" || word == "save-as") {
    std::vector<std::string> paths;
    while (args.ok() && args.more()) {
      std::optional<std::string> path = args.string("a file's path");
      if (path && path->empty()) return args.bad("a file's path is empty");
      if (path) paths.push_back(*path);
    }
    if (!args.done()) return false;
    // A file answer without paths must not be built, since Step::describe reads an empty list as
    // cancel-file-dialog.
    if (paths.empty()) return args.bad("missing the file's path");
    if (word == "save-as" && paths.size() != 1) return args.bad("save-as takes one path");
    if (word == "save-as") {
      steps->saveAs(paths[0]);
    } else {
      steps->chooseFile(paths);
    }
    return true;
  }
  if (word == "cancel-file-dialog") {
    if (!args.done()) return false;
    steps->cancelFileDialog();
    return true;
  }
  if (word == "call") {
    std::optional<std::string> name = args.string("the name of the call");
    if (!name) return false;
    if (name->empty()) return args.bad("the call's name is empty");
    if (!args.done()) return false;
    // The lambda keeps a copy of the name and looks it up when the step runs. An action may thus
    // be offered after parsing, and a later offer under the same name takes effect.
    steps->call(*name, [called = *name](WindowRef window) {
      auto found = offeredCalls().find(called);
      // A name stored with an empty function counts as not offered, because calling an empty
      // std::function throws.
      if (found == offeredCalls().end() || !found->second) {
        fail("call " + text::quote(called) + ": nothing offers it");
        return;
      }
      found->second(window);
    });
    return true;
  }
  if (word == "snapshot") {
    std::optional<std::string> file = args.string("the PNG file");
    if (!file) return false;
    if (file->empty()) return args.bad("the PNG file's name is empty");
    if (!args.done()) return false;
    steps->snapshot(*file);
    return true;
  }
  // Each keyword branch above returns, so only a word that matched none of them gets here.
  return args.bad("unknown step " + text::quote(word));
}

}  // namespace

// Gives the whole script or nothing: the first bad line ends the parse and discards what was read
// before it. The error pointer may be null.
std::optional<Script> parseScript(std::string_view text, const std::string& sourceName, std::string* error) {
  Script script;
  // Drops a UTF-8 byte order mark, which would otherwise stick to the first word and make it
  // unknown.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNumber = 0;
  size_t pos = 0;
  // Empty text still counts as one empty line. Text that ends in a newline gets a last empty line,
  // which yields no tokens.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // Removes the carriage return of a CRLF line ending, which isn't a space to tokenize and would
    // stick to the last word.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    // A fresh error for each line, as an old message would make Args::ok() false from the start.
    Error err;
    std::vector<Token> tokens = tokenize(line, &err);
    if (err.message.empty() && !tokens.empty()) {
      if (tokens[0].kind != Token::Kind::Word) {
        err.message = "a line starts with a step name, found " + Args::describe(tokens[0]);
      } else if (tokens[0].text == "window") {
        // Each window line opens a new section, even when the name was used before.
        if (tokens.size() != 2 || tokens[1].kind != Token::Kind::String)
          err.message = "a window line is: window \"NAME\"";
        else
          script.windows.push_back({tokens[1].text, Steps(), lineNumber});
      } else if (script.windows.empty() && tokens[0].text != "answer-alert") {
        // Alert answers are the one step allowed before any window; they go to the script's own
        // answers.
        err.message = tokens[0].text + " before the first window line";
      } else {
        // The result can be ignored because a failure is also in err. The steps pointer is taken
        // anew for each line, since adding a window can move the earlier ones.
        parseStep(tokens, script.windows.empty() ? &script.answers : &script.windows.back().steps, &err);
      }
    }
    if (!err.message.empty()) {
      if (error) *error = sourceName + ":" + std::to_string(lineNumber) + ": " + err.message;
      return std::nullopt;
    }
    // The last line had no newline after it; pos is now past the end of the text.
    if (end == text.size()) break;
  }
  return script;
}

std::optional<Script> parseScriptFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot read the file";
    return std::nullopt;
  }
  std::string content;
  char buffer[65536];
  // The last, short read sets the fail state yet still delivers bytes, so gcount() is tested too.
  // For 70,000 bytes the reads give 65,536, then 4,464, then 0, which ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    content.append(buffer, static_cast<size_t>(in.gcount()));
    if (content.size() > kMaxScriptBytes) {
      if (error) *error = path + ": the file is larger than 16 MiB";
      return std::nullopt;
    }
  }
  // The loop ends the same way at the end of the file and on a read error. Without this test, a
  // script cut short by an error would be parsed as if it were complete.
  if (in.bad()) {
    if (error) *error = path + ": cannot read the file";
    return std::nullopt;
  }
  return parseScript(content, path, error);
}

}  // namespace robot
