// Internal to the platform library: the provider and consumer objects
// beneath the data C interface, for the readers and writers of the graphics
// area. Not for the product's code.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/CGDataProvider.h"

namespace graphics {

// The most any provider delivers to a reader, and the largest file read.
constexpr size_t kMaxProvidedBytes = 256u * 1024 * 1024;

bool isProvider(CFTypeRef ref);
bool isConsumer(CFTypeRef ref);

// The provider's bytes. In-place bytes are answered where they are; a
// sequential provider is rewound and read to its end into scratch (false
// when it delivers more than kMaxProvidedBytes). False for anything that is
// not a provider.
bool providerBytes(CGDataProviderRef provider, std::vector<uint8_t>& scratch, std::span<const uint8_t>& out);

// Hands the bytes to the consumer; false when it took fewer.
bool consumerWrite(CGDataConsumerRef consumer, const void* data, size_t count);

}  // namespace graphics
