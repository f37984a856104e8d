// String tables: the classic "key" = "value"; text form, and XML or binary
// property-list dictionaries of strings.
#include "platform/cf/StringsTable.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/cf/CFData.h"
#include "platform/cf/CFPropertyList.h"
#include "platform/cf/Object.h"
#include "platform/cf/StringImpl.h"

namespace cf {
namespace {

// Turns the bytes of a string table into an immutable dictionary of strings.
// CreateStringsTableFromData settles the form first: a binary property list skips decoding, other
// data goes through decodeText, and looksLikePropertyList then picks tableFromPropertyList or
// TextParser. The parser walks the text once with a position and a line number and collects key
// and value pairs in text order. Each stage stops at its first fault and leaves a message for the
// caller.
std::string lineMessage(int line, const std::string& message) {
  return "line " + std::to_string(line) + ": " + message;
}

// The text of the file as UTF-16: a byte-order mark chooses UTF-16 LE or BE
// (or is dropped from UTF-8); anything else must be UTF-8.
std::optional<std::u16string> decodeText(const UInt8* p, size_t n, std::string& error) {
  if (n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
    if (n % 2) {
      error = "UTF-16 text of an odd number of bytes";
      return std::nullopt;
    }
    bool little = p[0] == 0xFF;
    std::u16string out((n - 2) / 2, u'\0');
    // Each unit is put together from its two bytes, so the machine's own byte order plays no part:
    // 41 00 after FF FE and 00 41 after FE FF both give U+0041.
    for (size_t i = 0; i < out.size(); ++i) {
      const UInt8* u = p + 2 + 2 * i;
      out[i] = static_cast<char16_t>(little ? (u[1] << 8) | u[0] : (u[0] << 8) | u[1]);
    }
    return out;
  }
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    p += 3;
    n -= 3;
  }
  // Line by line, so that a fault names its line (a UTF-8 sequence never
  // holds a newline byte).
  std::u16string out;
  int line = 1;
  const char* text = reinterpret_cast<const char*>(p);
  // end lies just past the newline, so each part keeps its own. Text ending in a newline gives one
  // more round with start == n and an empty part, and the loop leaves through the break.
  for (size_t start = 0; start <= n; ++line) {
    const void* nl = std::memchr(text + start, '\n', n - start);
    size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - text) + 1 : n;
    std::u16string part;
    if (!decodeUTF8(text + start, end - start, part, true)) {
      error = lineMessage(line, "text that is not UTF-8");
      return std::nullopt;
    }
    out += part;
    if (!nl) break;
    start = end;
  }
  return out;
}

bool isSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The test for c < 0x80 comes before the cast to char, which would turn U+015F into '_' (0x5F).
// NUL is ruled out because strchr also finds the end of its list.
bool isWordChar(char16_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c < 0x80 && c && std::strchr("_$+/:.-", static_cast<char>(c)));
}

int hexDigit(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string describeChar(char16_t c) {
  char buf[32];
  if (c > 0x20 && c < 0x7F)
    std::snprintf(buf, sizeof buf, "'%c'", static_cast<char>(c));
  else
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// The parsing methods leave pos_ on the first unit they did not use. Once one answers false, its
// callers return at once, so error holds the first fault.
class TextParser {
 public:
  explicit TextParser(const std::u16string& text) : t_(text) {}

  bool parse(std::vector<std::pair<std::u16string, std::u16string>>& entries) {
    // The end of the text is accepted only here, between entries, so the last entry needs its
    // semicolon as well.
    for (;;) {
      if (!skipSpaceAndComments()) return false;
      if (atEnd()) return true;
      std::u16string key, value;
      if (!token(key, "a key")) return false;
      if (!skipSpaceAndComments()) return false;
      if (!atEnd() && t_[pos_] == u';') {  // "key"; : the value is the key
        advance();
        entries.emplace_back(key, key);
        continue;
      }
      if (atEnd() || t_[pos_] != u'=') return fail(line_, "expected '=' after the key");
      advance();
      if (!skipSpaceAndComments()) return false;
      if (!token(value, "a value")) return false;
      if (!skipSpaceAndComments()) return false;
      if (atEnd() || t_[pos_] != u';') return fail(line_, "expected ';' after the value");
      advance();
      entries.emplace_back(std::move(key), std::move(value));
    }
  }

  std::string error;

 private:
  bool atEnd() const { return pos_ >= t_.size(); }
  bool fail(int line, const std::string& message) {
    error = lineMessage(line, message);
    return false;
  }

  // CR LF counts as one line: the CR is passed without counting because an LF follows, and the LF
  // counts. A lone CR counts by itself.
  void advance() {
    char16_t c = t_[pos_++];
    if (c == u'\n' || (c == u'\r' && (atEnd() || t_[pos_] != u'\n'))) ++line_;
  }

  bool startsWith(std::u16string_view s) const { return std::u16string_view(t_).substr(pos_, s.size()) == s; }

  bool skipSpaceAndComments() {
    while (!atEnd()) {
      if (isSpace(t_[pos_]) || t_[pos_] == 0xFEFF) {
        advance();
      } else if (startsWith(u"//")) {
        while (!atEnd() && t_[pos_] != u'\n' && t_[pos_] != u'\r') advance();
      } else if (startsWith(u"/*")) {
        // The line is kept because a missing end shows only at the end of the text. Both opening
        // characters are passed before the search, so the star cannot serve for the closing too.
        int start = line_;
        advance();
        advance();
        while (!atEnd() && !startsWith(u"*/")) advance();
        if (atEnd()) return fail(start, "unterminated comment");
        advance();
        advance();
      } else {
        break;
      }
    }
    return true;
  }

  // A slash belongs to a word, as in a/b, unless it begins a comment, which ends the word. Words
  // hold no line breaks, so pos_ may move without advance(). A quoted token may be empty, an
  // unquoted one may not.
  bool token(std::u16string& out, const char* what) {
    if (atEnd()) return fail(line_, std::string("expected ") + what + " at the end of the text");
    if (t_[pos_] == u'"') return quoted(out);
    while (!atEnd() && isWordChar(t_[pos_]) && !startsWith(u"//") && !startsWith(u"/*")) out.push_back(t_[pos_++]);
    if (out.empty()) return fail(line_, std::string("expected ") + what + ", found " + describeChar(t_[pos_]));
    return true;
  }

  // Starts on the opening quote and ends past the closing one. Line breaks inside are kept as
  // text, and a string without an end is reported at the line where it began.
  bool quoted(std::u16string& out) {
    int start = line_;
    advance();
    for (;;) {
      if (atEnd()) return fail(start, "unterminated string");
      char16_t c = t_[pos_];
      advance();
      if (c == u'"') return true;
      if (c != u'\\') {
        out.push_back(c);
        continue;
      }
      if (atEnd()) return fail(start, "unterminated string");
      char16_t e = t_[pos_];
      int escapeLine = line_;
      advance();
      switch (e) {
        case u'"':
        case u'\\':
        case u'\'': out.push_back(e); break;
        case u'n': out.push_back(u'\n'); break;
        case u't': out.push_back(u'\t'); break;
        case u'r': out.push_back(u'\r'); break;
        case u'a': out.push_back(u'\a'); break;
        case u'b': out.push_back(u'\b'); break;
        case u'f': out.push_back(u'\f'); break;
        case u'v': out.push_back(u'\v'); break;
        // Four digits give one unit, so 00e9 is U+00E9. A character beyond U+FFFF takes two
        // escapes, one for each surrogate.
        case u'U': {
          unsigned v = 0;
          for (int i = 0; i < 4; ++i) {
            int d = atEnd() ? -1 : hexDigit(t_[pos_]);
            if (d < 0) return fail(escapeLine, "\\U needs four hex digits");
            v = v * 16 + static_cast<unsigned>(d);
            advance();
          }
          out.push_back(static_cast<char16_t>(v));
          break;
        }
        // e is the first octal digit and up to two more follow: 101 is 64 + 0 + 1 = 65, the letter
        // A. Three digits can reach 511, hence the limit: 400 is 256 and is refused.
        default: {
          if (e < u'0' || e > u'7') return fail(escapeLine, "bad escape \\" + describeChar(e));
          unsigned v = e - u'0';
          for (int i = 0; i < 2 && !atEnd() && t_[pos_] >= u'0' && t_[pos_] <= u'7'; ++i) {
            v = v * 8 + (t_[pos_] - u'0');
            advance();
          }
          if (v > 0xFF) return fail(escapeLine, "octal escape beyond \\377");
          out.push_back(static_cast<char16_t>(v));
        }
      }
    }
  }

  const std::u16string& t_;
  size_t pos_ = 0;
  int line_ = 1;
};

// A table written as a property list: its dictionary, with strings only.
CFDictionaryRef tableFromPropertyList(CFDataRef data, std::string& error) {
  CFStringRef message = nullptr;
  Ref<> plist = Ref<>::adopt(CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, &message));
  if (!plist) {
    error = message ? stringToUTF8(message) : std::string("not a property list");
    if (message) CFRelease(message);
    return nullptr;
  }
  if (CFGetTypeID(plist.get()) != CFDictionaryGetTypeID()) {
    error = "the property list is not a dictionary";
    return nullptr;
  }
  CFDictionaryRef dict = static_cast<CFDictionaryRef>(plist.get());
  std::vector<const void*> keys(static_cast<size_t>(CFDictionaryGetCount(dict)));
  std::vector<const void*> values(keys.size());
  if (!keys.empty()) CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
  // One value of another type, such as a number, refuses the whole table; plist then releases the
  // list on return.
  for (size_t i = 0; i < keys.size(); ++i) {
    if (CFGetTypeID(values[i]) != CFStringGetTypeID()) {
      error = "the value for \"" + stringToUTF8(static_cast<CFStringRef>(keys[i])) + "\" is not a string";
      return nullptr;
    }
  }
  return static_cast<CFDictionaryRef>(plist.release());
}

bool looksLikePropertyList(const UInt8* p, size_t n, const std::u16string& text) {
  if (n >= 8 && std::memcmp(p, "bplist00", 8) == 0) return true;
  size_t i = 0;
  while (i < text.size() && (isSpace(text[i]) || text[i] == 0xFEFF)) ++i;
  std::u16string_view rest = std::u16string_view(text).substr(i);
  return rest.substr(0, 5) == u"<?xml" || rest.substr(0, 9) == u"<!DOCTYPE" || rest.substr(0, 6) == u"<plist";
}

}  // namespace

CFDictionaryRef CreateStringsTableFromData(CFDataRef data, std::string* error) {
  std::string message;
  CFDictionaryRef result = nullptr;
  if (!isType(data, CFDataGetTypeID())) {
    message = "no data";
  } else {
    const UInt8* p = CFDataGetBytePtr(data);
    size_t n = static_cast<size_t>(CFDataGetLength(data));
    bool binary = n >= 8 && std::memcmp(p, "bplist00", 8) == 0;
    // Binary data would fail as text, so an empty string stands in for it and
    // looksLikePropertyList answers from the bytes alone. No value here means that decodeText has
    // set message.
    std::optional<std::u16string> text = binary ? std::u16string() : decodeText(p, n, message);
    if (text && looksLikePropertyList(p, n, *text)) {
      result = tableFromPropertyList(data, message);
    } else if (text) {
      std::vector<std::pair<std::u16string, std::u16string>> entries;
      TextParser parser(*text);
      if (parser.parse(entries)) {
        // owned holds a reference to each new string until the dictionary has retained them; keys
        // and values only borrow.
        std::vector<Ref<>> owned;
        std::vector<const void*> keys, values;
        for (auto& [k, v] : entries) {
          owned.push_back(Ref<>::adopt(newString(std::move(k))));
          keys.push_back(owned.back().get());
          owned.push_back(Ref<>::adopt(newString(std::move(v))));
          values.push_back(owned.back().get());
        }
        result = CFDictionaryCreate(nullptr, keys.data(), values.data(), static_cast<CFIndex>(keys.size()),
                                    &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
      } else {
        message = parser.error;
      }
    }
  }
  if (!result && error) *error = message;
  return result;
}

}  // namespace cf
