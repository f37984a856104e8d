// Data providers and data consumers: where the drawing layer reads bytes
// from (images, PDF documents, fonts) and writes them to (PDF contexts).
//
// A provider holds its bytes in one of three ways: in place (its own copy of
// a file, a retained CFData, or the caller's memory given back through its
// release callback), or sequentially, through the caller's callbacks, which
// the readers rewind and read to the end each time they need the data. A
// consumer hands every byte written to it to its put-bytes callback, to a
// file or to a CFMutableData.
//
// Providers and consumers are CF objects: CFRetain and CFRelease work on
// them as well as their own Retain and Release calls, which accept NULL.
// The info pointer given at creation is handed to the release callback
// exactly once, when the last reference goes; a provider or consumer that
// fails to be made calls no callback.
#pragma once

#include <stddef.h>

#include "platform/cf/CFBase.h"
#include "platform/cf/CFData.h"
#include "platform/cf/CFURL.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CGDataProvider* CGDataProviderRef;
typedef struct CGDataConsumer* CGDataConsumerRef;

// In-place providers. CreateWithURL reads the whole file now (NULL when it
// is not a regular file, exceeds 256 MB or cannot be read); CreateWithData
// reads the caller's bytes in place and calls releaseData(info, data, size)
// when the provider goes; CreateWithCFData retains the data.
typedef void (*CGDataProviderReleaseDataCallback)(void* info, const void* data, size_t size);
CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url);
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData);
CGDataProviderRef CGDataProviderCreateWithCFData(CFDataRef data);

// Sequential providers: getBytes copies up to count bytes into buffer and
// answers how many it delivered (0 at the end); skipBytes moves forward;
// rewind goes back to the first byte; releaseProvider(info) runs when the
// provider goes. getBytes and rewind are required (NULL otherwise).
typedef size_t (*CGDataProviderGetBytesCallback)(void* info, void* buffer, size_t count);
typedef void (*CGDataProviderSkipBytesCallback)(void* info, size_t count);
typedef void (*CGDataProviderRewindCallback)(void* info);
typedef void (*CGDataProviderReleaseInfoCallback)(void* info);
typedef struct CGDataProviderCallbacks {
  CGDataProviderGetBytesCallback getBytes;
  CGDataProviderSkipBytesCallback skipBytes;
  CGDataProviderRewindCallback rewind;
  CGDataProviderReleaseInfoCallback releaseProvider;
} CGDataProviderCallbacks;
CGDataProviderRef CGDataProviderCreate(void* info, const CGDataProviderCallbacks* callbacks);

CFTypeID CGDataProviderGetTypeID(void);
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);
void CGDataProviderRelease(CGDataProviderRef provider);
// A copy of the provider's bytes (for a sequential provider: rewound and
// read to its end, at most 256 MB); the caller releases it. NULL when the
// bytes cannot be had.
CFDataRef CGDataProviderCopyData(CGDataProviderRef provider);

// Consumers. putBytes takes count bytes and answers how many it took; fewer
// than count is a write failure, which fails the drawing written through
// it. CreateWithURL creates (or truncates) the file now; NULL when it cannot.
// CreateWithCFData appends to the retained data.
typedef size_t (*CGDataConsumerPutBytesCallback)(void* info, const void* buffer, size_t count);
typedef void (*CGDataConsumerReleaseInfoCallback)(void* info);
typedef struct CGDataConsumerCallbacks {
  CGDataConsumerPutBytesCallback putBytes;
  CGDataConsumerReleaseInfoCallback releaseConsumer;
} CGDataConsumerCallbacks;
CGDataConsumerRef CGDataConsumerCreate(void* info, const CGDataConsumerCallbacks* callbacks);
CGDataConsumerRef CGDataConsumerCreateWithURL(CFURLRef url);
CGDataConsumerRef CGDataConsumerCreateWithCFData(CFMutableDataRef data);

CFTypeID CGDataConsumerGetTypeID(void);
CGDataConsumerRef CGDataConsumerRetain(CGDataConsumerRef consumer);
void CGDataConsumerRelease(CGDataConsumerRef consumer);

#ifdef __cplusplus
}
#endif
