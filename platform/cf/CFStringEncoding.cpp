// Strings and encodings: creation from bytes and C strings, and the way
// back (C strings, byte runs, external representations).
//
// UTF-8, ASCII and the UTF-16 and UTF-32 families are transcoded here; the
// legacy 8-bit and Japanese encodings go through ICU's converters. Every
// decoder is strict: bytes that are not valid in their encoding give no
// string. The unmarked UTF-16 and UTF-32 encodings mean host byte order
// (little-endian here) unless a byte-order mark says otherwise; their
// external representation starts with a mark.
#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <cstdio>
#include <cstring>

#include "platform/cf/CFData.h"
#include "platform/cf/StringImpl.h"

namespace cf {
namespace {

// The family picks the transcoding branch in decodeBytes and encodeOne; what differs between
// encodings of one family, such as byte order or converter name, sits in EncodingInfo.
enum class Family { UTF8, ASCII, UTF16, UTF32, ICU };
// Host marks the encodings whose order is open: when decoding, a byte-order mark may replace it,
// and when encoding an external representation it is what asks for a mark. Big and Little are
// fixed and take neither step.
enum class Order { Host, Big, Little };

struct EncodingInfo {
  CFStringEncoding id;
  Family family;
  Order order;          // UTF-16 and UTF-32
  const char* icuName;  // ICU converter
  // Also read by CFStringGetCStringPtr, where 1 in the ICU family means a single-byte encoding
  // that agrees with ASCII below 0x80. For UTF-8, 3 is enough because a four-byte character takes
  // two units, which allows 6.
  int maxBytesPerUnit;  // bytes one UTF-16 unit can need
};

// The encodings this stand-in carries.
constexpr EncodingInfo kEncodings[] = {
    {kCFStringEncodingUTF8, Family::UTF8, Order::Host, nullptr, 3},
    {kCFStringEncodingASCII, Family::ASCII, Order::Host, nullptr, 1},
    {kCFStringEncodingUTF16, Family::UTF16, Order::Host, nullptr, 2},
    {kCFStringEncodingUTF16BE, Family::UTF16, Order::Big, nullptr, 2},
    {kCFStringEncodingUTF16LE, Family::UTF16, Order::Little, nullptr, 2},
    {kCFStringEncodingUTF32, Family::UTF32, Order::Host, nullptr, 4},
    {kCFStringEncodingUTF32BE, Family::UTF32, Order::Big, nullptr, 4},
    {kCFStringEncodingUTF32LE, Family::UTF32, Order::Little, nullptr, 4},
    {kCFStringEncodingMacRoman, Family::ICU, Order::Host, "macintosh", 1},
    {kCFStringEncodingISOLatin1, Family::ICU, Order::Host, "ISO-8859-1", 1},
    {kCFStringEncodingISOLatin2, Family::ICU, Order::Host, "ISO-8859-2", 1},
    {kCFStringEncodingISOLatin5, Family::ICU, Order::Host, "ISO-8859-9", 1},
    {kCFStringEncodingWindowsLatin1, Family::ICU, Order::Host, "windows-1252", 1},
    {kCFStringEncodingShiftJIS, Family::ICU, Order::Host, "Shift_JIS", 2},
    {kCFStringEncodingDOSJapanese, Family::ICU, Order::Host, "ibm-943_P15A-2003", 2},
    {kCFStringEncodingMacJapanese, Family::ICU, Order::Host, "Shift_JIS", 2},
};

// Silent lookup, for callers that treat an unknown id as an ordinary answer. Callers that should
// log it go through encodingOrComplain.
const EncodingInfo* findEncoding(CFStringEncoding id) {
  for (const EncodingInfo& e : kEncodings)
    if (e.id == id) return &e;
  return nullptr;
}

const EncodingInfo* encodingOrComplain(CFStringEncoding id, const char* caller) {
  const EncodingInfo* info = findEncoding(id);
  if (!info) std::fprintf(stderr, "%s: encoding 0x%x is not supported\n", caller, static_cast<unsigned>(id));
  return info;
}

constexpr bool kHostIsLittle = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

bool isLittle(Order order) { return order == Order::Little || (order == Order::Host && kHostIsLittle); }

// An ICU converter that stops at the first invalid or unmappable character.
struct Converter {
  // A failed open doesn't throw; it leaves cnv null, so users must test cnv before converting.
  explicit Converter(const char* name) {
    UErrorCode err = U_ZERO_ERROR;
    cnv = ucnv_open(name, &err);
    if (U_FAILURE(err)) {
      std::fprintf(stderr, "CFString: ICU has no converter \"%s\" (%s)\n", name, u_errorName(err));
      cnv = nullptr;
      return;
    }
    err = U_ZERO_ERROR;
    // ICU's default callbacks put a substitute character in place of bad input and report success.
    // The stop callbacks turn such input into an error code, which decodeWithICU and encodeOne
    // rely on to reject it.
    ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  }
  ~Converter() {
    if (cnv) ucnv_close(cnv);
  }
  // The object owns the ICU handle, and a copy would close the same handle twice.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  UConverter* cnv = nullptr;
};

// Assembles the value byte by byte, so neither the alignment of p nor the host's order matters.
// The bytes FE FF give 0xFEFF read as big-endian and 0xFFFE read as little-endian. At most 4 bytes
// fit in the result.
uint32_t readUnit(const UInt8* p, int size, bool little) {
  uint32_t v = 0;
  for (int k = 0; k < size; ++k) {
    int shift = little ? 8 * k : 8 * (size - 1 - k);
    v |= static_cast<uint32_t>(p[k]) << shift;
  }
  return v;
}

void writeUnit(std::string& out, uint32_t v, int size, bool little) {
  for (int k = 0; k < size; ++k) {
    int shift = little ? 8 * k : 8 * (size - 1 - k);
    out.push_back(static_cast<char>((v >> shift) & 0xFF));
  }
}

// For the unmarked encodings: a leading byte-order mark decides the order
// and is skipped.
size_t takeByteOrderMark(const UInt8* bytes, size_t length, int unitSize, Order& order) {
  // With an explicit order a leading U+FEFF is not a mark but part of the text, so it stays in the
  // string. Input shorter than one unit can't hold a mark and must not be read.
  if (order != Order::Host || length < static_cast<size_t>(unitSize)) return 0;
  if (readUnit(bytes, unitSize, false) == 0xFEFF) {
    order = Order::Big;
    return unitSize;
  }
  // For the UTF-16 bytes FF FE 41 00, the big-endian reading above gives 0xFFFE and fails, while
  // this one gives 0xFEFF. The order becomes little, two bytes are skipped and the rest decodes to
  // "A".
  if (readUnit(bytes, unitSize, true) == 0xFEFF) {
    order = Order::Little;
    return unitSize;
  }
  return 0;
}

bool decodeUnits(const UInt8* bytes, size_t length, const EncodingInfo& info, std::u16string& out) {
  const int unitSize = info.family == Family::UTF16 ? 2 : 4;
  // A trailing partial unit makes the whole run invalid. The check also keeps the loop below from
  // reading past the end.
  if (length % unitSize != 0) return false;
  Order order = info.order;
  size_t start = takeByteOrderMark(bytes, length, unitSize, order);
  const bool little = isLittle(order);
  // Exact for UTF-16. UTF-32 text with characters above U+FFFF needs two units for each of those,
  // so the string may still grow.
  out.reserve((length - start) / unitSize);
  for (size_t i = start; i < length; i += unitSize) {
    uint32_t v = readUnit(bytes + i, unitSize, little);
    if (unitSize == 2) {
      // UTF-16 units are taken as they are, without checking that surrogates pair up, so a lone
      // surrogate can enter a string this way. The UTF-32 branch below refuses surrogate values.
      out.push_back(static_cast<char16_t>(v));
    } else if (v > 0x10FFFF || U_IS_SURROGATE(v)) {
      return false;
    } else if (v >= 0x10000) {
      // A string holds UTF-16, so a character beyond U+FFFF is split into a surrogate pair:
      // 0x1F600 becomes 0xD83D followed by 0xDE00.
      out.push_back(static_cast<char16_t>(U16_LEAD(v)));
      out.push_back(static_cast<char16_t>(U16_TRAIL(v)));
    } else {
      out.push_back(static_cast<char16_t>(v));
    }
  }
  return true;
}

bool decodeWithICU(const UInt8* bytes, size_t length, const char* name, std::u16string& out) {
  if (length == 0) return true;
  // ICU takes 32-bit lengths. At this limit, 1073741823 bytes, the first capacity of length * 2 +
  // 1 is exactly INT32_MAX, so the casts below can't overflow.
  if (length > static_cast<size_t>(INT32_MAX / 2)) return false;
  Converter c(name);
  if (!c.cnv) return false;
  size_t capacity = length * 2 + 1;
  for (int attempt = 0; attempt < 2; ++attempt) {
    out.resize(capacity);
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(c.cnv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                              reinterpret_cast<const char*>(bytes), static_cast<int32_t>(length), &err);
    // On overflow ICU still returns the full length needed. The second pass uses that length plus
    // one; a second overflow ends the loop and fails.
    if (err == U_BUFFER_OVERFLOW_ERROR && n > 0) {
      capacity = static_cast<size_t>(n) + 1;  // measured: once more with room enough
      continue;
    }
    if (U_FAILURE(err) || n < 0 || static_cast<size_t>(n) > out.size()) return false;
    // The buffer was sized for the worst case, so it is cut back to the units really written.
    out.resize(n);
    return true;
  }
  return false;
}

// The bytes of one character (code point cp, taking the units given) in the
// encoding, or false when it has no form there.
bool encodeOne(const EncodingInfo& info, Converter* conv, const char16_t* units, size_t unitCount, uint32_t cp,
               bool lone, std::string& bytes) {
  bytes.clear();
  switch (info.family) {
    case Family::ASCII:
      // This test also turns away lone surrogates, which lie far above 0x80, so the lone flag
      // isn't needed here.
      if (cp >= 0x80) return false;
      bytes.push_back(static_cast<char>(cp));
      return true;
    case Family::UTF8:
      if (lone) return false;
      appendUTF8(bytes, cp);
      return true;
    case Family::UTF16:
      // Units are written unchanged, lone surrogates included. This mirrors decodeUnits, so UTF-16
      // text with unpaired surrogates survives a round trip, while the UTF-8, UTF-32 and ICU
      // branches refuse it.
      for (size_t k = 0; k < unitCount; ++k) writeUnit(bytes, units[k], 2, isLittle(info.order));
      return true;
    case Family::UTF32:
      if (lone) return false;
      writeUnit(bytes, cp, 4, isLittle(info.order));
      return true;
    case Family::ICU: {
      if (lone || !conv || !conv->cnv) return false;
      char buf[16];
      UErrorCode err = U_ZERO_ERROR;
      // ucnv_fromUChars resets the converter on each call, so one converter can serve character
      // after character with nothing carried over from the last.
      int32_t n = ucnv_fromUChars(conv->cnv, buf, sizeof buf, reinterpret_cast<const UChar*>(units),
                                  static_cast<int32_t>(unitCount), &err);
      if (U_FAILURE(err) || n <= 0 || n > static_cast<int32_t>(sizeof buf)) return false;
      bytes.assign(buf, n);
      return true;
    }
  }
  return false;
}

// The lossByte in place of a character without a form in the encoding.
void lossBytes(const EncodingInfo& info, UInt8 lossByte, std::string& bytes) {
  bytes.clear();
  // The loss byte is widened to a full unit here, since a single byte would shift everything after
  // it. With '?' (0x3F), UTF-16LE gets 3F 00 and UTF-32BE gets 00 00 00 3F.
  if (info.family == Family::UTF16 || info.family == Family::UTF32)
    writeUnit(bytes, lossByte, info.family == Family::UTF16 ? 2 : 4, isLittle(info.order));
  else
    bytes.push_back(static_cast<char>(lossByte));
}

bool needsByteOrderMark(const EncodingInfo& info, bool externalRepresentation) {
  return externalRepresentation && info.order == Order::Host &&
         (info.family == Family::UTF16 || info.family == Family::UTF32);
}

// The whole string in the encoding with no loss, or false.
bool encodeWhole(const __CFString* s, CFStringEncoding encoding, std::string& out) {
  // A loss byte of 0 makes encodeChars stop at the first character it can't encode, so a count
  // short of the full length reveals a loss. No mark is added and no size limit applies.
  size_t done = encodeChars(s->chars.data(), s->chars.size(), encoding, 0, false, SIZE_MAX, out);
  return done == s->chars.size();
}

CFStringRef createFromBytes(const UInt8* bytes, size_t length, CFStringEncoding encoding, const char* caller) {
  std::u16string chars;
  if (!decodeBytes(bytes, length, encoding, chars)) {
    // An unknown encoding was already reported inside decodeBytes, so only invalid input is logged
    // here, and one failure doesn't print two messages.
    if (findEncoding(encoding))
      std::fprintf(stderr, "%s: the bytes are not valid in encoding 0x%x\n", caller,
                   static_cast<unsigned>(encoding));
    return nullptr;
  }
  return newString(std::move(chars));
}

}  // namespace

// The result is valid only when this returns true: out is cleared first, but a decoder that fails
// partway can leave the characters before the bad byte in it. A null pointer is accepted when
// length is 0.
bool decodeBytes(const UInt8* bytes, size_t length, CFStringEncoding encoding, std::u16string& out) {
  out.clear();
  const EncodingInfo* info = encodingOrComplain(encoding, "CFString");
  if (!info || (length > 0 && !bytes)) return false;
  switch (info->family) {
    case Family::UTF8:
      // A UTF-8 byte-order mark is dropped so that it doesn't become a U+FEFF at the start of the
      // text. The length test comes first because memcmp reads three bytes.
      if (length >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        bytes += 3;
        length -= 3;
      }
      return decodeUTF8(reinterpret_cast<const char*>(bytes), length, out, true);
    case Family::ASCII:
      out.reserve(length);
      for (size_t i = 0; i < length; ++i) {
        if (bytes[i] >= 0x80) return false;
        out.push_back(bytes[i]);
      }
      return true;
    case Family::UTF16:
    case Family::UTF32:
      return decodeUnits(bytes, length, *info, out);
    case Family::ICU:
      return decodeWithICU(bytes, length, info->icuName, out);
  }
  return false;
}

size_t encodeChars(const char16_t* units, size_t count, CFStringEncoding encoding, UInt8 lossByte,
                   bool externalRepresentation, size_t maxBytes, std::string& out) {
  out.clear();
  const EncodingInfo* info = encodingOrComplain(encoding, "CFString");
  if (!info) return 0;
  // The mark counts against maxBytes. If it doesn't fit, nothing is written and 0 units are
  // reported.
  if (needsByteOrderMark(*info, externalRepresentation)) {
    const int size = info->family == Family::UTF16 ? 2 : 4;
    if (maxBytes < static_cast<size_t>(size)) return 0;
    writeUnit(out, 0xFEFF, size, isLittle(info->order));
  }
  std::unique_ptr<Converter> conv;
  // Opened once and reused for the whole run. If opening fails, encodeOne refuses each character,
  // which leads to the same stop or loss byte as an unmappable one.
  if (info->family == Family::ICU) conv = std::make_unique<Converter>(info->icuName);
  std::string bytes;
  size_t i = 0;
  while (i < count) {
    size_t n = 1;
    uint32_t cp = units[i];
    bool lone = false;
    // A lead surrogate followed by a trail is taken as one character of two units: 0xD83D 0xDE00
    // gives cp 0x1F600 and n 2. The bound on i + 1 keeps a lead at the very end from reading past
    // the run; it counts as lone.
    if (U16_IS_LEAD(cp) && i + 1 < count && U16_IS_TRAIL(units[i + 1])) {
      cp = U16_GET_SUPPLEMENTARY(cp, units[i + 1]);
      n = 2;
    } else if (U16_IS_SURROGATE(cp)) {
      lone = true;
    }
    if (!encodeOne(*info, conv.get(), units + i, n, cp, lone, bytes)) {
      // Zero means that no loss is allowed, so it can't be used as a replacement byte.
      if (lossByte == 0) break;
      lossBytes(*info, lossByte, bytes);
    }
    // Whole characters only: one that would cross the limit is left out, so output never ends
    // inside a multi-byte sequence or between the halves of a pair.
    if (out.size() + bytes.size() > maxBytes) break;
    out += bytes;
    i += n;
  }
  // Counts UTF-16 units consumed, not bytes or characters. Callers compare it with the length they
  // passed to see whether everything was converted.
  return i;
}

}  // namespace cf

using cf::asString;

extern "C" {

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding) {
  if (!cStr) {
    std::fprintf(stderr, "CFStringCreateWithCString: NULL C string\n");
    return nullptr;
  }
  // The text ends at the first zero byte, so encodings whose characters contain zero bytes, such
  // as UTF-16, need CFStringCreateWithBytes and an explicit length.
  return cf::createFromBytes(reinterpret_cast<const UInt8*>(cStr), std::strlen(cStr), encoding,
                             "CFStringCreateWithCString");
}

CFStringRef CFStringCreateWithCStringNoCopy(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding,
                                            CFAllocatorRef contentsDeallocator) {
  // The text is still decoded into the new string's own storage. The caller's buffer and its
  // deallocator then go to adoptBuffer along with the result, which is null when decoding failed.
  return cf::adoptBuffer(CFStringCreateWithCString(alloc, cStr, encoding), cStr, contentsDeallocator);
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStr255Param pStr, CFStringEncoding encoding) {
  if (!pStr) {
    std::fprintf(stderr, "CFStringCreateWithPascalString: NULL string\n");
    return nullptr;
  }
  // The first byte is the length, from 0 to 255, and the text follows it. Zero bytes within that
  // length are kept as characters.
  return cf::createFromBytes(pStr + 1, pStr[0], encoding, "CFStringCreateWithPascalString");
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding,
                                    Boolean) {
  // A byte-order mark is honoured whether or not the caller says the bytes
  // are an external representation.
  if (numBytes < 0 || (numBytes > 0 && !bytes)) {
    std::fprintf(stderr, "CFStringCreateWithBytes: bad byte run (%d bytes)\n", static_cast<int>(numBytes));
    return nullptr;
  }
  return cf::createFromBytes(bytes, numBytes, encoding, "CFStringCreateWithBytes");
}

CFStringRef CFStringCreateFromExternalRepresentation(CFAllocatorRef alloc, CFDataRef data,
                                                     CFStringEncoding encoding) {
  if (!data) {
    std::fprintf(stderr, "CFStringCreateFromExternalRepresentation: NULL data\n");
    return nullptr;
  }
  return CFStringCreateWithBytes(alloc, CFDataGetBytePtr(data), CFDataGetLength(data), encoding, true);
}

CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef alloc, CFStringRef str, CFStringEncoding encoding,
                                               UInt8 lossByte) {
  const __CFString* s = asString(str);
  if (!s) {
    std::fprintf(stderr, "CFStringCreateExternalRepresentation: not a string\n");
    return nullptr;
  }
  std::string bytes;
  size_t done = cf::encodeChars(s->chars.data(), s->chars.size(), encoding, lossByte, true, SIZE_MAX, bytes);
  // A short count means a character had no form and lossByte was 0. The size check guards the cast
  // to CFIndex below.
  if (done != s->chars.size() || bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
  return CFDataCreate(alloc, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
}

CFIndex CFStringGetBytes(CFStringRef str, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen) {
  // Cleared before any check, so the caller reads 0 after an early return.
  if (usedBufLen) *usedBufLen = 0;
  const __CFString* s = asString(str);
  if (!s) {
    std::fprintf(stderr, "CFStringGetBytes: not a string\n");
    return 0;
  }
  if (!cf::checkRange(range, s->chars.size(), "CFStringGetBytes")) return 0;
  // Without a buffer the call only measures.
  size_t limit = buffer ? static_cast<size_t>(maxBufLen > 0 ? maxBufLen : 0) : SIZE_MAX;
  std::string bytes;
  size_t done = cf::encodeChars(s->chars.data() + range.location, range.length, encoding, lossByte,
                                isExternalRepresentation, limit, bytes);
  // No terminator is added. With "aé" in UTF-8 and a maxBufLen of 2, "a" takes one byte and "é"
  // needs two more, so one byte is copied and the call returns 1. A caller can go on from
  // range.location plus the returned count.
  if (buffer && !bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  if (usedBufLen) *usedBufLen = static_cast<CFIndex>(bytes.size());
  return static_cast<CFIndex>(done);
}

Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
  if (!buffer || bufferSize <= 0) return false;
  // Set before anything can fail, so a false return from here on leaves an empty C string, not
  // stale contents.
  buffer[0] = '\0';
  const __CFString* s = asString(str);
  if (!s) return false;
  std::string bytes;
  // Equality fails too, because the terminator needs a byte: "abc" in UTF-8 needs a bufferSize of
  // at least 4.
  if (!cf::encodeWhole(s, encoding, bytes) || bytes.size() >= static_cast<size_t>(bufferSize)) return false;
  std::memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = '\0';
  return true;
}

const char* CFStringGetCStringPtr(CFStringRef str, CFStringEncoding encoding) {
  const __CFString* s = asString(str);
  // The returned pointer refers to a cache filled only once, which would go stale if the string's
  // text changed later.
  if (!s || s->mutable_) return nullptr;
  // Threads may ask for the same string at once; call_once lets one build the cache while the
  // others wait for it. A failed attempt isn't repeated, since the text can't change.
  std::call_once(s->cstrOnce, [s] {
    // A NUL inside the text would make the C string look shorter than it is, so such a string gets
    // no cache and the call returns null.
    if (s->chars.find(u'\0') != std::u16string::npos) return;
    if (cf::encodeWhole(s, kCFStringEncodingUTF8, s->cstrCache)) s->cstrCacheEncoding = kCFStringEncodingUTF8;
  });
  if (s->cstrCacheEncoding != kCFStringEncodingUTF8) return nullptr;
  if (encoding == kCFStringEncodingUTF8) return s->cstrCache.c_str();
  // Plain ASCII text reads the same in every ASCII-based 8-bit encoding.
  const cf::EncodingInfo* info = cf::findEncoding(encoding);
  // Multi-byte encodings are left out by the size test, and UTF-16 and UTF-32 by family. For the
  // rest, the UTF-8 cache can be handed out if the loop below finds only ASCII.
  bool asciiBased = info && (info->family == cf::Family::ASCII ||
                             (info->family == cf::Family::ICU && info->maxBytesPerUnit == 1));
  if (!asciiBased) return nullptr;
  for (char16_t c : s->chars)
    if (c >= 0x80) return nullptr;
  return s->cstrCache.c_str();
}

Boolean CFStringGetPascalString(CFStringRef str, StringPtr buffer, CFIndex bufferSize, CFStringEncoding encoding) {
  if (!buffer || bufferSize <= 0) return false;
  buffer[0] = 0;
  const __CFString* s = asString(str);
  if (!s) return false;
  std::string bytes;
  // The length must fit in the single leading byte, hence 255, and that byte also takes room in
  // the buffer. No terminator is written, so "abc" needs 4 bytes.
  if (!cf::encodeWhole(s, encoding, bytes) || bytes.size() > 255 || bytes.size() + 1 > static_cast<size_t>(bufferSize))
    return false;
  buffer[0] = static_cast<unsigned char>(bytes.size());
  std::memcpy(buffer + 1, bytes.data(), bytes.size());
  return true;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
  const cf::EncodingInfo* info = cf::findEncoding(encoding);
  if (!info || length < 0) return kCFNotFound;
  // Multiplied in 64 bits so that the range check sees the true size: 800,000,000 units in UTF-8
  // give 2,400,000,000, above INT32_MAX, and the answer is kCFNotFound. Neither a byte-order mark
  // nor a terminator is included, so callers must add room for them.
  int64_t size = static_cast<int64_t>(length) * info->maxBytesPerUnit;
  return size > INT32_MAX ? kCFNotFound : static_cast<CFIndex>(size);
}

// Linux speaks UTF-8.
CFStringEncoding CFStringGetSystemEncoding(void) { return kCFStringEncodingUTF8; }

// Strings are held as UTF-16.
CFStringEncoding CFStringGetFastestEncoding(CFStringRef) { return kCFStringEncodingUnicode; }

Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding) { return cf::findEncoding(encoding) != nullptr; }

}  // extern "C"
