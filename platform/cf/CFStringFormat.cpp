// Format strings: one engine for the C++ templates (argument records that
// know their count and kinds) and for the C va_list forms (whose records are
// read from the va_list by the types the conversions name).
//
// A format is parsed once into literal runs and conversions; each
// conversion names the 1-based index of its argument (and of its * width and
// precision), counted in order or given as %n$. The engine then prints each
// conversion from the record at that index. A conversion without a record
// prints nothing; a record of the wrong kind is converted where that makes
// sense or printed as nothing.
#include <stdarg.h>
#include <wchar.h>

#include <unicode/utf16.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/cf/Format.h"
#include "platform/cf/StringImpl.h"

namespace cf {

// Process-wide: the "C" locale, made once and never freed.
locale_t cNumericLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

namespace {

// Widths, precisions and argument positions beyond these are clamped
// (widths, precisions) or refused (positions): a format string may come
// from a file.
constexpr int kMaxField = 65536;
constexpr int kMaxArgument = 128;

enum class Length { None, hh, h, l, ll, j, z, t, L };

struct Conversion {
  char conv = 0;  // d i u o x X c C s S p @ e E f F g G a A %
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = -1;         // -1: none
  int widthArg = 0;       // 1-based argument index of a * width, 0: none
  int precision = -1;     // -1: none
  int precisionArg = 0;   // 1-based argument index of a * precision
  Length length = Length::None;
  int arg = 0;            // 1-based argument index, 0 for %%
};

struct Piece {
  std::u16string_view literal;  // printed as is when !isConversion
  bool isConversion = false;
  Conversion c;
};

struct Parsed {
  std::vector<Piece> pieces;
  bool refused = false;  // an argument position beyond kMaxArgument
};

bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads decimal digits at i; a number above limit reads as limit + 1.
int readNumber(std::u16string_view f, size_t& i, int limit) {
  int64_t v = 0;
  while (i < f.size() && isAsciiDigit(f[i])) {
    v = v * 10 + (f[i++] - u'0');
    if (v > limit) v = limit + 1;
  }
  return static_cast<int>(v);
}

// Reads "n$" at i when it is there, moving i past it.
int readPosition(std::u16string_view f, size_t& i) {
  size_t j = i;
  if (j >= f.size() || !isAsciiDigit(f[j])) return 0;
  int n = readNumber(f, j, kMaxArgument);
  if (j < f.size() && f[j] == u'$' && n > 0) {
    i = j + 1;
    return n;
  }
  return 0;
}

// A width or precision, clamped to kMaxField.
int field(int n) {
  if (n <= kMaxField) return n;
  std::fprintf(stderr, "CFString format: a width or precision above %d is taken as %d\n", kMaxField, kMaxField);
  return kMaxField;
}

bool isConversionChar(char16_t c) {
  return c < 0x80 && c != 0 && std::u16string_view(u"diuoxXcCsSp@eEfFgGaA%").find(c) != std::u16string_view::npos;
}

Parsed parseFormat(std::u16string_view f) {
  Parsed parsed;
  int next = 1;  // the next argument in order
  size_t i = 0;
  auto literal = [&](size_t from, size_t to) {
    if (to > from) parsed.pieces.push_back(Piece{f.substr(from, to - from), false, {}});
  };
  auto position = [&](int given) {
    if (given > kMaxArgument) parsed.refused = true;
    return given > 0 ? given : next++;
  };
  while (i < f.size()) {
    size_t percent = f.find(u'%', i);
    if (percent == std::u16string_view::npos) {
      literal(i, f.size());
      break;
    }
    literal(i, percent);
    size_t j = percent + 1;
    Conversion c;
    int argPosition = readPosition(f, j);
    for (; j < f.size(); ++j) {
      char16_t ch = f[j];
      if (ch == u'-') c.left = true;
      else if (ch == u'+') c.plus = true;
      else if (ch == u' ') c.space = true;
      else if (ch == u'#') c.alt = true;
      else if (ch == u'0') c.zero = true;
      else if (ch != u'\'') break;  // grouping: nothing to group in the C locale
    }
    if (j < f.size() && f[j] == u'*') {
      ++j;
      c.widthArg = readPosition(f, j);
      c.widthArg = position(c.widthArg);
    } else if (j < f.size() && isAsciiDigit(f[j])) {
      c.width = field(readNumber(f, j, kMaxField));
    }
    if (j < f.size() && f[j] == u'.') {
      ++j;
      if (j < f.size() && f[j] == u'*') {
        ++j;
        c.precisionArg = readPosition(f, j);
        c.precisionArg = position(c.precisionArg);
      } else {
        c.precision = field(readNumber(f, j, kMaxField));
      }
    }
    auto at = [&](size_t k) { return k < f.size() ? f[k] : u'\0'; };
    switch (at(j)) {
      case u'h': c.length = at(j + 1) == u'h' ? (++j, Length::hh) : Length::h; ++j; break;
      case u'l': c.length = at(j + 1) == u'l' ? (++j, Length::ll) : Length::l; ++j; break;
      case u'q': c.length = Length::ll; ++j; break;
      case u'j': c.length = Length::j; ++j; break;
      case u'z': c.length = Length::z; ++j; break;
      case u't': c.length = Length::t; ++j; break;
      case u'L': c.length = Length::L; ++j; break;
      default: break;
    }
    if (!isConversionChar(at(j))) {
      // Not a conversion this engine knows (or the text ends): print it as
      // it stands.
      size_t end = j < f.size() ? j + 1 : f.size();
      std::fprintf(stderr, "CFString format: %s \"%s\"\n",
                   j < f.size() ? "unknown conversion" : "the format ends inside a conversion",
                   utf16ToUTF8(std::u16string(f.substr(percent, end - percent))).c_str());
      literal(percent, end);
      i = end;
      continue;
    }
    c.conv = static_cast<char>(f[j]);
    if (c.conv != '%') c.arg = position(argPosition);
    parsed.pieces.push_back(Piece{{}, true, c});
    i = j + 1;
  }
  return parsed;
}

// ---- Printing one conversion ----

const FormatArg kMissing;

struct Printer {
  const FormatArg* args;
  size_t count;
  std::u16string& out;
  int missing = 0;

  const FormatArg& arg(int index) {
    if (index < 1 || static_cast<size_t>(index) > count || args[index - 1].kind == FormatArg::Kind::Missing) {
      ++missing;
      return kMissing;
    }
    return args[index - 1];
  }

  static bool isInteger(const FormatArg& a) {
    return a.kind == FormatArg::Kind::Signed || a.kind == FormatArg::Kind::Unsigned;
  }
  static bool isFloating(const FormatArg& a) {
    return a.kind == FormatArg::Kind::Double || a.kind == FormatArg::Kind::LongDouble;
  }

  // An integer record's value, sign-extended from its own width.
  static int64_t integerValue(const FormatArg& a) {
    if (a.kind == FormatArg::Kind::Signed) return a.i;
    if (a.kind == FormatArg::Kind::Unsigned) return static_cast<int64_t>(a.u);
    long double v = a.kind == FormatArg::Kind::LongDouble ? a.ld : a.d;
    if (!(v == v)) return 0;
    if (v >= 9.2233720368547758e18L) return INT64_MAX;
    if (v <= -9.2233720368547758e18L) return INT64_MIN;
    return static_cast<int64_t>(v);
  }

  // The * width and precision; a negative width left-aligns, a negative
  // precision counts as none.
  void resolveFields(Conversion& c) {
    auto clamped = [](int64_t v) { return field(static_cast<int>(v > kMaxField ? kMaxField + 1 : v)); };
    if (c.widthArg) {
      const FormatArg& w = arg(c.widthArg);
      if (isInteger(w)) {
        int64_t v = integerValue(w);
        if (v < 0) {
          c.left = true;
          v = v < -kMaxField ? kMaxField + 1 : -v;
        }
        c.width = clamped(v);
      }
    }
    if (c.precisionArg) {
      const FormatArg& p = arg(c.precisionArg);
      if (isInteger(p)) {
        int64_t v = integerValue(p);
        c.precision = v < 0 ? -1 : clamped(v);
      }
    }
  }

  // The printf spec for snprintf: flags, * width, .* precision, then tail.
  static std::string spec(const Conversion& c, const char* tail) {
    std::string s = "%";
    if (c.left) s += '-';
    if (c.plus) s += '+';
    if (c.space) s += ' ';
    if (c.alt) s += '#';
    if (c.zero) s += '0';
    s += "*.*";
    s += tail;
    return s;
  }

  template <typename T>
  void printC(const Conversion& c, const char* tail, T value) {
    std::string fmt = spec(c, tail);
    locale_t old = uselocale(cNumericLocale());
    int n = std::snprintf(nullptr, 0, fmt.c_str(), c.width, c.precision, value);
    std::string buf(n > 0 ? static_cast<size_t>(n) + 1 : 1, '\0');
    if (n > 0) std::snprintf(buf.data(), buf.size(), fmt.c_str(), c.width, c.precision, value);
    uselocale(old);
    for (int k = 0; k < n; ++k) out.push_back(static_cast<unsigned char>(buf[k]));
  }

  // Pads text to the width with spaces, after cutting it to the precision
  // (in UTF-16 units, never inside a surrogate pair) when cut is true.
  void padded(const Conversion& c, std::u16string text, bool cut) {
    if (cut && c.precision >= 0 && text.size() > static_cast<size_t>(c.precision)) {
      size_t n = c.precision;
      if (n > 0 && U16_IS_LEAD(text[n - 1])) --n;
      text.resize(n);
    }
    size_t fill = c.width > 0 && text.size() < static_cast<size_t>(c.width) ? c.width - text.size() : 0;
    if (!c.left) out.append(fill, u' ');
    out += text;
    if (c.left) out.append(fill, u' ');
  }

  void integer(Conversion c, const FormatArg& a) {
    if (!isInteger(a) && !isFloating(a)) return;
    int bits = 32;
    switch (c.length) {
      case Length::hh: bits = 8; break;
      case Length::h: bits = 16; break;
      case Length::None: bits = isInteger(a) && a.bits > 32 ? a.bits : 32; break;
      default: bits = 64; break;
    }
    uint64_t raw = static_cast<uint64_t>(integerValue(a));
    uint64_t mask = bits == 64 ? ~0ULL : (1ULL << bits) - 1;
    if (c.conv == 'd' || c.conv == 'i') {
      uint64_t v = raw & mask;
      if (bits < 64 && (v >> (bits - 1)) & 1) v |= ~mask;  // sign-extend
      printC(c, "lld", static_cast<long long>(v));
    } else {
      const char tail[] = {'l', 'l', c.conv, '\0'};
      printC(c, tail, static_cast<unsigned long long>(raw & mask));
    }
  }

  // A long double prints as one; every other number as a double (so %a
  // shows a double's digits whatever the length modifier says).
  void floating(Conversion c, const FormatArg& a) {
    if (!isInteger(a) && !isFloating(a)) return;
    if (a.kind == FormatArg::Kind::LongDouble) {
      const char tail[] = {'L', c.conv, '\0'};
      printC(c, tail, a.ld);
      return;
    }
    const char tail[] = {c.conv, '\0'};
    double v = a.kind == FormatArg::Kind::Double   ? a.d
               : a.kind == FormatArg::Kind::Signed ? static_cast<double>(a.i)
                                                   : static_cast<double>(a.u);
    printC(c, tail, v);
  }

  static void appendCodePoint(std::u16string& s, int64_t v) {
    if (v < 0 || v > 0x10FFFF) v = 0xFFFD;
    if (v >= 0x10000) {
      s.push_back(static_cast<char16_t>(U16_LEAD(v)));
      s.push_back(static_cast<char16_t>(U16_TRAIL(v)));
    } else {
      s.push_back(static_cast<char16_t>(v));
    }
  }

  // UTF-8 text of at most limit bytes (-1: to the NUL), never cut inside a
  // character.
  static std::u16string utf8Text(const char* s, int limit) {
    size_t n = 0;
    if (limit < 0) {
      n = std::strlen(s);
    } else {
      while (n < static_cast<size_t>(limit) && s[n]) ++n;
      if (n == static_cast<size_t>(limit) && n > 0) {
        size_t lead = n;
        while (lead > 0 && n - lead < 3 && (static_cast<unsigned char>(s[lead - 1]) & 0xC0) == 0x80) --lead;
        if (lead > 0) {
          unsigned char b = static_cast<unsigned char>(s[lead - 1]);
          size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
          if (n - (lead - 1) < need) n = lead - 1;
        }
      }
    }
    std::u16string text;
    decodeUTF8(s, n, text, false);
    return text;
  }

  static std::u16string uniText(const UniChar* s, int limit) {
    std::u16string text;
    for (size_t k = 0; (limit < 0 || k < static_cast<size_t>(limit)) && s[k]; ++k) text.push_back(s[k]);
    return text;
  }

  static std::u16string wideText(const wchar_t* s, int limit) {
    std::u16string text;
    for (size_t k = 0; s[k] && (limit < 0 || text.size() < static_cast<size_t>(limit)); ++k)
      appendCodePoint(text, static_cast<int64_t>(s[k]));
    return text;
  }

  // The text of a string-like record, or false when it is not one.
  static bool stringText(const FormatArg& a, int limit, std::u16string& text) {
    switch (a.kind) {
      case FormatArg::Kind::CString: text = a.s ? utf8Text(a.s, limit) : u"(null)"; return true;
      case FormatArg::Kind::UniString: text = a.us ? uniText(a.us, limit) : u"(null)"; return true;
      case FormatArg::Kind::WideString: text = a.ws ? wideText(a.ws, limit) : u"(null)"; return true;
      default: return false;
    }
  }

  void string(const Conversion& c, const FormatArg& a) {
    std::u16string text;
    if (stringText(a, c.precision, text)) padded(c, std::move(text), true);
  }

  void object(const Conversion& c, const FormatArg& a) {
    if (a.kind == FormatArg::Kind::Pointer) {
      std::u16string text;
      if (!a.p) text = u"(null)";
      else if (const __CFString* s = asString(a.p)) text = s->chars;
      else text = utf8ToUTF16(asObject(a.p)->describe());
      padded(c, std::move(text), true);
    } else if (isInteger(a)) {
      Conversion d = c;
      d.conv = 'd';
      d.precision = -1;
      integer(d, a);
    } else if (isFloating(a)) {
      Conversion g = c;
      g.conv = 'g';
      floating(g, a);
    } else {
      string(c, a);
    }
  }

  void character(const Conversion& c, const FormatArg& a) {
    if (!isInteger(a)) return;
    int64_t v = integerValue(a);
    std::u16string text;
    if (c.conv == 'C' || c.length == Length::l) {
      appendCodePoint(text, c.conv == 'C' && c.length == Length::None ? (v & 0xFFFF) : v);
    } else {
      unsigned char byte = static_cast<unsigned char>(v);
      text.push_back(byte < 0x80 ? byte : 0xFFFD);  // a lone byte of UTF-8
    }
    padded(c, std::move(text), false);
  }

  void pointer(const Conversion& c, const FormatArg& a) {
    uint64_t v;
    if (isInteger(a)) v = static_cast<uint64_t>(integerValue(a));
    else if (a.kind == FormatArg::Kind::Missing || isFloating(a)) return;
    else v = reinterpret_cast<uintptr_t>(a.p);
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    padded(c, utf8ToUTF16(buf), false);
  }

  void print(Conversion c) {
    if (c.conv == '%') {
      out.push_back(u'%');
      return;
    }
    resolveFields(c);
    const FormatArg& a = arg(c.arg);
    if (a.kind == FormatArg::Kind::Missing) return;
    switch (c.conv) {
      case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': integer(c, a); break;
      case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': floating(c, a); break;
      case 'c': case 'C': character(c, a); break;
      case 's': case 'S': string(c, a); break;
      case 'p': pointer(c, a); break;
      case '@': object(c, a); break;
      default: break;
    }
  }
};

void formatInto(std::u16string_view format, const FormatArg* args, size_t count, std::u16string& out,
                const Parsed& parsed) {
  if (parsed.refused) {
    std::fprintf(stderr, "CFString format: an argument position is beyond %d; nothing is formatted\n",
                 kMaxArgument);
    return;
  }
  Printer p{args, count, out};
  for (const Piece& piece : parsed.pieces) {
    if (piece.isConversion) p.print(piece.c);
    else out += piece.literal;
  }
  if (p.missing > 0)
    std::fprintf(stderr, "CFString format \"%s\": %d conversion(s) without an argument printed nothing\n",
                 utf16ToUTF8(std::u16string(format)).c_str(), p.missing);
}

// ---- The va_list source ----

// What a conversion reads from a va_list.
enum class Slot : uint8_t {
  None, Int, UInt, Long, ULong, LongLong, ULongLong, IntMax, UIntMax, Size, PtrDiff, WInt,
  Double, LongDouble, CString, UniString, WideString, Pointer
};

Slot slotFor(const Conversion& c) {
  const bool isUnsigned = c.conv == 'u' || c.conv == 'o' || c.conv == 'x' || c.conv == 'X';
  switch (c.conv) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
      switch (c.length) {
        case Length::l: return isUnsigned ? Slot::ULong : Slot::Long;
        case Length::ll: case Length::L: return isUnsigned ? Slot::ULongLong : Slot::LongLong;
        case Length::j: return isUnsigned ? Slot::UIntMax : Slot::IntMax;
        case Length::z: return Slot::Size;
        case Length::t: return Slot::PtrDiff;
        default: return isUnsigned ? Slot::UInt : Slot::Int;
      }
    case 'c': return c.length == Length::l ? Slot::WInt : Slot::Int;
    case 'C': return Slot::Int;
    case 's': return c.length == Length::l ? Slot::WideString : Slot::CString;
    case 'S': return Slot::UniString;
    case 'p': case '@': return Slot::Pointer;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
      return c.length == Length::L ? Slot::LongDouble : Slot::Double;
    default: return Slot::None;
  }
}

// Reads the arguments 1 .. n a parsed format names, by the types its
// conversions give them. A position no conversion names is read as an int.
std::vector<FormatArg> readArguments(const Parsed& parsed, va_list ap) {
  std::vector<Slot> slots;
  auto want = [&](int index, Slot s) {
    if (index < 1) return;
    if (static_cast<size_t>(index) > slots.size()) slots.resize(index, Slot::None);
    if (slots[index - 1] == Slot::None) slots[index - 1] = s;
  };
  for (const Piece& piece : parsed.pieces) {
    if (!piece.isConversion) continue;
    want(piece.c.widthArg, Slot::Int);
    want(piece.c.precisionArg, Slot::Int);
    want(piece.c.arg, slotFor(piece.c));
  }
  std::vector<FormatArg> args;
  args.reserve(slots.size());
  for (Slot s : slots) {
    switch (s) {
      case Slot::None: case Slot::Int: args.push_back(FormatArg::of(va_arg(ap, int))); break;
      case Slot::UInt: args.push_back(FormatArg::of(va_arg(ap, unsigned int))); break;
      case Slot::Long: args.push_back(FormatArg::of(va_arg(ap, long))); break;
      case Slot::ULong: args.push_back(FormatArg::of(va_arg(ap, unsigned long))); break;
      case Slot::LongLong: args.push_back(FormatArg::of(va_arg(ap, long long))); break;
      case Slot::ULongLong: args.push_back(FormatArg::of(va_arg(ap, unsigned long long))); break;
      case Slot::IntMax: args.push_back(FormatArg::of(va_arg(ap, intmax_t))); break;
      case Slot::UIntMax: args.push_back(FormatArg::of(va_arg(ap, uintmax_t))); break;
      case Slot::Size: args.push_back(FormatArg::of(va_arg(ap, size_t))); break;
      case Slot::PtrDiff: args.push_back(FormatArg::of(va_arg(ap, ptrdiff_t))); break;
      case Slot::WInt: args.push_back(FormatArg::of(va_arg(ap, wint_t))); break;
      case Slot::Double: args.push_back(FormatArg::of(va_arg(ap, double))); break;
      case Slot::LongDouble: args.push_back(FormatArg::of(va_arg(ap, long double))); break;
      case Slot::CString: args.push_back(FormatArg::of(va_arg(ap, const char*))); break;
      case Slot::UniString: args.push_back(FormatArg::of(va_arg(ap, const UniChar*))); break;
      case Slot::WideString: args.push_back(FormatArg::of(va_arg(ap, const wchar_t*))); break;
      case Slot::Pointer: args.push_back(FormatArg::of(va_arg(ap, const void*))); break;
    }
  }
  return args;
}

const __CFString* formatOrComplain(CFStringRef format, const char* caller) {
  const __CFString* f = asString(format);
  if (!f) std::fprintf(stderr, "%s: the format is not a string\n", caller);
  return f;
}

std::u16string formatArray(const __CFString* f, const FormatArg* args, size_t count) {
  std::u16string out;
  formatInto(f->chars, args, count, out, parseFormat(f->chars));
  return out;
}

std::u16string formatVaList(const __CFString* f, va_list ap) {
  Parsed parsed = parseFormat(f->chars);
  std::u16string out;
  if (parsed.refused) {
    formatInto(f->chars, nullptr, 0, out, parsed);
    return out;
  }
  va_list copy;
  va_copy(copy, ap);
  std::vector<FormatArg> args = readArguments(parsed, copy);
  va_end(copy);
  formatInto(f->chars, args.data(), args.size(), out, parsed);
  return out;
}

void appendText(__CFString* s, const std::u16string& text, const char* caller) {
  replaceUnits(s, s->chars.size(), 0, text, caller);
}

}  // namespace

CFStringRef createStringWithFormat(CFStringRef format, const FormatArg* args, size_t count) {
  const __CFString* f = formatOrComplain(format, "CFStringCreateWithFormat");
  return f ? newString(formatArray(f, args, count)) : nullptr;
}

void appendFormat(CFMutableStringRef str, CFStringRef format, const FormatArg* args, size_t count) {
  const __CFString* f = formatOrComplain(format, "CFStringAppendFormat");
  __CFString* s = f ? mutableString(str, "CFStringAppendFormat") : nullptr;
  if (s) appendText(s, formatArray(f, args, count), "CFStringAppendFormat");
}

}  // namespace cf

extern "C" {

CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFDictionaryRef, CFStringRef format,
                                                 va_list arguments) {
  const __CFString* f = cf::formatOrComplain(format, "CFStringCreateWithFormatAndArguments");
  return f ? cf::newString(cf::formatVaList(f, arguments)) : nullptr;
}

void CFStringAppendFormatAndArguments(CFMutableStringRef str, CFDictionaryRef, CFStringRef format,
                                      va_list arguments) {
  const char* caller = "CFStringAppendFormatAndArguments";
  const __CFString* f = cf::formatOrComplain(format, caller);
  __CFString* s = f ? cf::mutableString(str, caller) : nullptr;
  if (s) cf::appendText(s, cf::formatVaList(f, arguments), caller);
}

}  // extern "C"

namespace cf::c_variadic {
extern "C" {

CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef options, CFStringRef format, ...) {
  va_list ap;
  va_start(ap, format);
  CFStringRef result = CFStringCreateWithFormatAndArguments(alloc, options, format, ap);
  va_end(ap);
  return result;
}

void CFStringAppendFormat(CFMutableStringRef str, CFDictionaryRef options, CFStringRef format, ...) {
  va_list ap;
  va_start(ap, format);
  CFStringAppendFormatAndArguments(str, options, format, ap);
  va_end(ap);
}

}  // extern "C"
}  // namespace cf::c_variadic
