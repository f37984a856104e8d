// UUIDs.
#include "platform/cf/CFUUID.h"

#include <errno.h>
#include <sys/random.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "platform/cf/Callbacks.h"

using UUIDBytes = std::array<UInt8, 16>;

// Implements UUIDs as immutable objects holding 16 bytes. The create functions obtain those bytes
// from the kernel, from separate arguments, from a struct or from parsed text, and return a newly
// allocated object; the constant getter instead looks the bytes up in a shared table under a
// mutex, so equal bytes give the same object. The accessors check the reference's type before they
// read the bytes or format them as text.
struct __CFUUID final : cf::Object {
  explicit __CFUUID(const UUIDBytes& b) : cf::Object(cf::kTypeIDUUID), bytes(b) {}
  // The cast is unchecked, so other must already be known to be a UUID.
  bool equals(const cf::Object& other) const override { return bytes == static_cast<const __CFUUID&>(other).bytes; }
  // Hashes the same 16 bytes that equals() compares, so equal UUIDs hash equal.
  CFHashCode hash() const override { return cf::hashBytes(bytes.data(), bytes.size()); }
  // The upper-case 8-4-4-4-12 form.
  std::string describe() const override {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
      // Dashes go before bytes 4, 6, 8 and 10, which gives 8, 4, 4, 4 and 12 digits, 36 characters
      // in all.
      if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
      out += digits[bytes[i] >> 4];
      out += digits[bytes[i] & 15];
    }
    return out;
  }
  const UUIDBytes bytes;
};

namespace {

// Process-wide: the constant UUIDs by their bytes, guarded by constantMutex.
std::mutex constantMutex;
// Callers hold constantMutex for as long as they use the table or a reference into it.
std::map<UUIDBytes, std::unique_ptr<__CFUUID>>& constants() {
  static std::map<UUIDBytes, std::unique_ptr<__CFUUID>> table;
  return table;
}

// Returns null after a line on standard error when u is not a UUID, so callers must test the
// result.
const __CFUUID* asUUID(CFUUIDRef u, const char* function) {
  return cf::typed<const __CFUUID>(u, cf::kTypeIDUUID, function);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the 8-4-4-4-12 form; false for anything else.
bool parse(const std::string& text, UUIDBytes& out) {
  // The fixed length keeps every index below in range, and the 32 digits left after four dashes
  // fill out exactly.
  if (text.size() != 36) return false;
  size_t at = 0;
  for (size_t i = 0; i < 36; ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return false;
      continue;
    }
    // Each group has an even number of digits, so a pair never straddles a valid dash; "68" gives
    // 6 << 4 | 8, which is 0x68.
    int hi = hexValue(text[i]), lo = hexValue(text[i + 1]);
    // On failure out may already hold the earlier bytes, so callers must not use it.
    if (hi < 0 || lo < 0) return false;
    out[at++] = static_cast<UInt8>(hi << 4 | lo);
    ++i;
  }
  return true;
}

UUIDBytes fromStruct(const CFUUIDBytes& b) {
  return {b.byte0, b.byte1, b.byte2,  b.byte3,  b.byte4,  b.byte5,  b.byte6,  b.byte7,
          b.byte8, b.byte9, b.byte10, b.byte11, b.byte12, b.byte13, b.byte14, b.byte15};
}

}  // namespace

extern "C" {

CFTypeID CFUUIDGetTypeID(void) { return cf::kTypeIDUUID; }

CFUUIDRef CFUUIDCreate(CFAllocatorRef) {
  UUIDBytes b;
  // The kernel's random bytes in one call; the standard random device when
  // the call is not there.
  size_t filled = 0;
  while (filled < b.size()) {
    // A call may deliver fewer bytes than asked, so each pass requests only the rest; an
    // interrupted call is retried.
    ssize_t n = ::getrandom(b.data() + filled, b.size() - filled, 0);
    if (n > 0) {
      filled += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  // The fallback overwrites all 16 bytes, including those already filled.
  if (filled < b.size()) {
    try {
      std::random_device random;
      std::uniform_int_distribution<unsigned> byte(0, 255);
      for (UInt8& v : b) v = static_cast<UInt8>(byte(random));
    } catch (const std::exception& e) {
      cf::refuse("CFUUIDCreate", std::string("no random source: ") + e.what());
      return nullptr;
    }
  }
  // Only the high four bits change: 0xAB becomes 0x4B. For byte 8 below, only the top two do: 0xFF
  // becomes 0xBF.
  b[6] = static_cast<UInt8>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<UInt8>((b[8] & 0x3F) | 0x80);  // variant 10xx
  return new __CFUUID(b);
}

CFUUIDRef CFUUIDCreateWithBytes(CFAllocatorRef, UInt8 byte0, UInt8 byte1, UInt8 byte2, UInt8 byte3, UInt8 byte4,
                                UInt8 byte5, UInt8 byte6, UInt8 byte7, UInt8 byte8, UInt8 byte9, UInt8 byte10,
                                UInt8 byte11, UInt8 byte12, UInt8 byte13, UInt8 byte14, UInt8 byte15) {
  // The bytes are kept as given; no version or variant bits are forced.
  return new __CFUUID(UUIDBytes{byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7, byte8, byte9, byte10, byte11,
                                byte12, byte13, byte14, byte15});
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes) { return new __CFUUID(fromStruct(bytes)); }

CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef, CFStringRef uuidStr) {
  UUIDBytes b;
  // The type test comes first, so only a real string is converted.
  if (!cf::isType(uuidStr, cf::kTypeIDString) || !parse(cf::stringToUTF8(uuidStr), b)) {
    cf::refuse("CFUUIDCreateFromString", "not a UUID string");
    return nullptr;
  }
  return new __CFUUID(b);
}

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, UInt8 byte0, UInt8 byte1, UInt8 byte2, UInt8 byte3,
                                         UInt8 byte4, UInt8 byte5, UInt8 byte6, UInt8 byte7, UInt8 byte8,
                                         UInt8 byte9, UInt8 byte10, UInt8 byte11, UInt8 byte12, UInt8 byte13,
                                         UInt8 byte14, UInt8 byte15) {
  UUIDBytes b{byte0, byte1, byte2,  byte3,  byte4,  byte5,  byte6,  byte7,
              byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15};
  std::lock_guard<std::mutex> lock(constantMutex);
  // A first lookup inserts an empty slot, and the lock stays held until it is filled, so two
  // threads asking for the same bytes get one object.
  std::unique_ptr<__CFUUID>& slot = constants()[b];
  if (!slot) {
    slot = std::make_unique<__CFUUID>(b);
    // The table owns the object, so reference counting must not delete it.
    slot->makeImmortal();
  }
  return slot.get();
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) {
  // A refused reference yields 16 zero bytes, the same result as a UUID whose bytes are all zero.
  CFUUIDBytes out{};
  const __CFUUID* u = asUUID(uuid, "CFUUIDGetUUIDBytes");
  if (!u) return out;
  const UUIDBytes& b = u->bytes;
  out = CFUUIDBytes{b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]};
  return out;
}

CFStringRef CFUUIDCreateString(CFAllocatorRef, CFUUIDRef uuid) {
  const __CFUUID* u = asUUID(uuid, "CFUUIDCreateString");
  return u ? cf::createStringFromUTF8(u->describe()) : nullptr;
}

}  // extern "C"
