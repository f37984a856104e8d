// The job-ticket writer's sink, stream and escaping (see JoticWriter.h).
#include "jotic/JoticWriter.h"

#include <vector>

// Turns ticket strings into escaped UTF-8 and passes finished text to a sink, which by default
// writes to one shared stream. The stream must be set before that sink is used; until then its
// writes fail. Escaping works on whole characters, so neither of its byte limits can split a
// character or an entity.
FILE* jotic_ofp = NULL;
JoticWriteSink writeData = {0, DevWriteJotic};

int DevWriteJotic(int, const char* text, size_t) {
  // The handle and the length are ignored: fputs stops at the terminator, so text after an
  // embedded NUL would not be written.
  if (!jotic_ofp || !text) return -1;
  return std::fputs(text, jotic_ofp) < 0 ? -1 : 0;
}

namespace {

// Expects a whole character, not a surrogate half. U+20AC takes the three-byte branch and becomes
// E2 82 AC.
void appendUTF8(std::string* out, char32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

size_t utf8Size(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// True when XML 1.0 allows the character in a document.
bool allowedInXML(char32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  return c != 0xFFFE && c != 0xFFFF;
}

}  // namespace

std::string JoticEscape(CFStringRef string, JoticEscapeLimits limits) {
  std::string out;
  if (!string) return out;
  CFIndex length = CFStringGetLength(string);
  std::vector<UniChar> units(static_cast<size_t>(length));
  if (length > 0) CFStringGetCharacters(string, CFRangeMake(0, length), units.data());
  out.reserve(units.size());
  size_t sourceBytes = 0;
  std::string piece;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // Joins the two halves: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600. The extra
      // step of i uses up the second half.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      continue;  // a lone surrogate
    }
    if (!allowedInXML(c)) continue;
    sourceBytes += utf8Size(c);
    // Counts the unescaped size; dropped characters were skipped above and do not count. With a
    // limit of 2, "a&b" stops before "b" and gives "a&amp;".
    if (sourceBytes > limits.sourceBytes) break;
    piece.clear();
    switch (c) {
      case '&': piece = "&amp;"; break;
      case '<': piece = "&lt;"; break;
      case '>': piece = "&gt;"; break;
      case '\'': piece = "&apos;"; break;
      case '"': piece = "&quot;"; break;
      // An XML parser turns a raw carriage return into a line feed; the character reference
      // survives parsing.
      case '\r': piece = "&#13;"; break;
      default: appendUTF8(&piece, c); break;
    }
    // Stops instead of skipping, so the result has no gap. With a limit of 5, "a&b" gives just
    // "a", since the entity would bring it to 6 bytes.
    if (out.size() + piece.size() > limits.escapedBytes) break;
    out += piece;
  }
  return out;
}

CFMutableStringRef XMLCreateStringByEscapingEntities(CFAllocatorRef allocator, CFStringRef string, CFDictionaryRef) {
  CFMutableStringRef result = CFStringCreateMutable(allocator, 0);
  if (!result) return NULL;
  std::string escaped = JoticEscape(string);
  if (escaped.empty()) return result;
  CFStringRef converted = CFStringCreateWithBytes(allocator, reinterpret_cast<const UInt8*>(escaped.data()),
                                                  static_cast<CFIndex>(escaped.size()), kCFStringEncodingUTF8, false);
  // If the conversion fails, the caller still gets a valid empty string to release.
  if (converted) {
    CFStringAppend(result, converted);
    CFRelease(converted);
  }
  return result;
}

void JoticWrite(const JoticWriteSink* sink, const std::string& text) {
  // c_str supplies the terminator that sinks such as DevWriteJotic rely on. The sink's answer is
  // not passed on to the caller.
  if (sink && sink->out && !text.empty()) sink->out(sink->handle, text.c_str(), text.size());
}
