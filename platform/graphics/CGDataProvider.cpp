// Data providers and consumers.
//
// Each object owns what it was given: its bytes (a copy, a retained CFData
// or the caller's memory with its release callback) or its callbacks' info,
// which is released once, by the destructor of the last reference. Nothing
// else frees them, so a provider or consumer cannot be released twice by the
// graphics area itself; every holder inside the area keeps a cf::Ref.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/graphics/DataImpl.h"
#include "platform/graphics/GraphicsImpl.h"

namespace {

// Gives readers and writers of bytes one interface over several kinds of storage. A provider
// serves bytes from memory or pulls them through callbacks, and providerBytes hides the difference
// by returning a span in both cases. A consumer passes what it is given to a CFData, a file
// descriptor or a callback, chosen by consumerWrite. The create functions set up one kind per
// object and check the callbacks that are later called without a test.
CFTypeID providerTypeID() {
  static CFTypeID id = cf::registerType("CGDataProvider");
  return id;
}
CFTypeID consumerTypeID() {
  static CFTypeID id = cf::registerType("CGDataConsumer");
  return id;
}

}  // namespace

// Holds one of four sources: owned bytes, a retained CFData, outside memory, or callbacks marked
// by sequential.
struct CGDataProvider final : cf::Object {
  CGDataProvider() : cf::Object(providerTypeID()) {}
  ~CGDataProvider() override {
    // The two releases exclude each other: releaseData is set only by CGDataProviderCreateWithData
    // and sequential only by CGDataProviderCreate, so info is handed back once.
    if (releaseData) releaseData(info, external, externalSize);
    if (sequential && callbacks.releaseProvider) callbacks.releaseProvider(info);
  }
  std::string describe() const override { return sequential ? "<CGDataProvider sequential>" : "<CGDataProvider>"; }
  // The span is borrowed and ends with the provider. Null outside memory of size 0 falls through
  // to owned, which is then empty.
  std::span<const uint8_t> inPlace() const {
    if (data) return {CFDataGetBytePtr(data.get()), size_t(CFDataGetLength(data.get()))};
    if (external) return {static_cast<const uint8_t*>(external), externalSize};
    return owned;
  }

  std::vector<uint8_t> owned;
  cf::Ref<const __CFData> data;
  void* info = nullptr;
  const void* external = nullptr;
  size_t externalSize = 0;
  CGDataProviderReleaseDataCallback releaseData = nullptr;
  bool sequential = false;
  CGDataProviderCallbacks callbacks{};
};

// The create functions fill in just one of data, fd and callbacks, and consumerWrite looks for
// them in that order.
struct CGDataConsumer final : cf::Object {
  CGDataConsumer() : cf::Object(consumerTypeID()) {}
  ~CGDataConsumer() override {
    if (callbacks.releaseConsumer) callbacks.releaseConsumer(info);
    if (fd >= 0) ::close(fd);
  }
  std::string describe() const override { return "<CGDataConsumer>"; }

  void* info = nullptr;
  CGDataConsumerCallbacks callbacks{};
  // -1 means no file, since 0 is a valid descriptor.
  int fd = -1;
  cf::Ref<__CFData> data;
};

namespace graphics {

bool isProvider(CFTypeRef ref) { return cf::isType(ref, providerTypeID()); }
bool isConsumer(CFTypeRef ref) { return cf::isType(ref, consumerTypeID()); }

// For an in-memory provider out points into the provider and scratch stays unused; for a
// sequential one it points into scratch, which must then outlive it. On failure out is empty.
bool providerBytes(CGDataProviderRef provider, std::vector<uint8_t>& scratch, std::span<const uint8_t>& out) {
  out = {};
  if (!isProvider(provider)) return false;
  if (!provider->sequential) {
    out = provider->inPlace();
    return true;
  }
  scratch.clear();
  // Starting over each time gives every call the whole stream, even after an earlier read.
  provider->callbacks.rewind(provider->info);
  constexpr size_t kChunk = 64 * 1024;
  for (;;) {
    const size_t start = scratch.size();
    if (start >= kMaxProvidedBytes) {
      // Whatever is left is beyond what any reader takes.
      uint8_t probe;
      // A stream that ends exactly at the limit is kept; one byte more and the whole read fails.
      if (provider->callbacks.getBytes(provider->info, &probe, 1) != 0) {
        scratch.clear();
        return false;
      }
      break;
    }
    const size_t want = std::min(kChunk, kMaxProvidedBytes - start);
    scratch.resize(start + want);
    const size_t got = provider->callbacks.getBytes(provider->info, scratch.data() + start, want);
    // Cuts the buffer to what arrived, and the min holds even if the callback reports more than
    // was asked. Only 0 ends the loop, so short reads are fine: 100,000 bytes may come as 65,536,
    // then 34,464, then 0.
    scratch.resize(start + std::min(got, want));
    if (got == 0) break;
  }
  // Set only now, because growing scratch may move its bytes.
  out = scratch;
  return true;
}

bool consumerWrite(CGDataConsumerRef consumer, const void* bytes, size_t count) {
  if (!isConsumer(consumer)) return false;
  if (count == 0) return true;
  if (consumer->data) {
    // Subtracting on the limit's side avoids overflow in a sum. With 2,147,483,000 bytes held, 647
    // more still fit.
    if (count > size_t(INT32_MAX) - size_t(CFDataGetLength(consumer->data.get()))) return false;
    CFDataAppendBytes(consumer->data.get(), static_cast<const UInt8*>(bytes), CFIndex(count));
    return true;
  }
  if (consumer->fd >= 0) {
    const char* p = static_cast<const char*>(bytes);
    size_t left = count;
    // write may take only part: if 4 of 10 bytes go out, p moves on by 4 and 6 remain. An
    // interrupted call is repeated. After any other failure the bytes already written stay in the
    // file.
    while (left > 0) {
      const ssize_t n = ::write(consumer->fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      left -= size_t(n);
    }
    return true;
  }
  // A partial write counts as failure and is not continued.
  return consumer->callbacks.putBytes(consumer->info, bytes, count) == count;
}

}  // namespace graphics

extern "C" {

CFTypeID CGDataProviderGetTypeID(void) { return providerTypeID(); }

// Reads the file in full now, so later changes to it do not show.
CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url) {
  auto provider = std::make_unique<CGDataProvider>();
  if (!graphics::readFile(graphics::pathOfURL(url), provider->owned)) return nullptr;
  return provider.release();
}

// The memory is not copied and must stay valid until releaseData is called. If this returns null,
// nothing has been taken over and releaseData is not called.
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData) {
  if (!data && size) return nullptr;
  auto provider = std::make_unique<CGDataProvider>();
  provider->info = info;
  provider->external = data;
  provider->externalSize = size;
  provider->releaseData = releaseData;
  return provider.release();
}

CGDataProviderRef CGDataProviderCreateWithCFData(CFDataRef data) {
  if (!data) return nullptr;
  auto provider = std::make_unique<CGDataProvider>();
  provider->data = cf::Ref<const __CFData>::retain(data);
  return provider.release();
}

CGDataProviderRef CGDataProviderCreate(void* info, const CGDataProviderCallbacks* callbacks) {
  // providerBytes calls both without a test; releaseProvider may be missing.
  if (!callbacks || !callbacks->getBytes || !callbacks->rewind) return nullptr;
  auto provider = std::make_unique<CGDataProvider>();
  provider->sequential = true;
  provider->info = info;
  provider->callbacks = *callbacks;
  return provider.release();
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider) { return graphics::retainRef(provider); }
void CGDataProviderRelease(CGDataProviderRef provider) { graphics::releaseRef(provider); }

CFDataRef CGDataProviderCopyData(CGDataProviderRef provider) {
  std::vector<uint8_t> scratch;
  std::span<const uint8_t> bytes;
  if (!graphics::providerBytes(provider, scratch, bytes)) return nullptr;
  // CFDataCreate copies, so the result does not depend on scratch or the provider.
  return CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size()));
}

CFTypeID CGDataConsumerGetTypeID(void) { return consumerTypeID(); }

CGDataConsumerRef CGDataConsumerCreate(void* info, const CGDataConsumerCallbacks* callbacks) {
  if (!callbacks || !callbacks->putBytes) return nullptr;
  auto consumer = std::make_unique<CGDataConsumer>();
  consumer->info = info;
  // The table is copied, so the caller's may be a temporary.
  consumer->callbacks = *callbacks;
  return consumer.release();
}

CGDataConsumerRef CGDataConsumerCreateWithURL(CFURLRef url) {
  const std::string path = graphics::pathOfURL(url);
  if (path.empty()) return nullptr;
  // An existing file is emptied here, before anything is written. The descriptor is not passed on
  // to programs started with exec.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    std::fprintf(stderr, "graphics: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return nullptr;
  }
  auto consumer = std::make_unique<CGDataConsumer>();
  consumer->fd = fd;
  return consumer.release();
}

CGDataConsumerRef CGDataConsumerCreateWithCFData(CFMutableDataRef data) {
  if (!data) return nullptr;
  auto consumer = std::make_unique<CGDataConsumer>();
  // Retained, not copied: writes are appended after what the caller's data already holds.
  consumer->data = cf::Ref<__CFData>::retain(data);
  return consumer.release();
}

CGDataConsumerRef CGDataConsumerRetain(CGDataConsumerRef consumer) { return graphics::retainRef(consumer); }
void CGDataConsumerRelease(CGDataConsumerRef consumer) { graphics::releaseRef(consumer); }

}  // extern "C"
