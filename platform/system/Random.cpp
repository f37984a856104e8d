// Random bytes from the kernel's random source.
//
// No process-wide state.
#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstddef>

#include "platform/system.h"

namespace {

// Fills the buffer from /dev/urandom; false when it cannot be read whole.
bool readURandom(unsigned char* out, size_t count) {
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < count) {
    ssize_t got = ::read(fd, out + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  ::close(fd);
  return done == count;
}

}  // namespace

extern "C" OSStatus PlatformCopyRandomBytes(void* bytes, size_t count) {
  if (!bytes && count > 0) return paramErr;
  auto* out = static_cast<unsigned char*>(bytes);
  size_t done = 0;
  while (done < count) {
    ssize_t got = ::getrandom(out + done, count - done, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == ENOSYS) return readURandom(out + done, count - done) ? noErr : ioErr;
    if (got <= 0) return ioErr;
    done += static_cast<size_t>(got);
  }
  return noErr;
}

extern "C" OSStatus PlatformRandomInRange(UInt32 lowest, UInt32 highest, UInt32* out) {
  if (!out || lowest > highest) return paramErr;
  const UInt64 span = UInt64(highest) - lowest + 1;
  // Values at or beyond the largest multiple of span are drawn again, so that
  // every number of the range is equally likely.
  const UInt64 limit = (UInt64(1) << 32) - ((UInt64(1) << 32) % span);
  for (;;) {
    UInt32 draw = 0;
    OSStatus status = PlatformCopyRandomBytes(&draw, sizeof draw);
    if (status != noErr) return status;
    if (draw < limit) {
      *out = static_cast<UInt32>(lowest + draw % span);
      return noErr;
    }
  }
}
