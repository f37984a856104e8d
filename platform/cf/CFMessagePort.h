// Message ports: numbered messages with CFData payloads between the threads
// of this process.
//
// A local port receives; its name, when it has one, is unique in the
// process while the port is valid. A remote port is the sending end of a
// local port, found by name. A local port's messages wait in one queue and
// are served by the run loop(s) its run-loop source is in, on the thread of
// that loop, one at a time and strictly in the order they were sent, one-way
// and waiting requests alike.
//
// Payloads are copied: the receiver gets a new CFData holding the sender's
// bytes, and the sender gets a new CFData holding the reply's bytes, so
// neither sees the other's later changes.
//
// CFMessagePortSendRequest:
// - replyMode NULL: one-way; returns kCFMessagePortSuccess once the message
//   is queued. The queue has no limit, so sendTimeout never runs out.
// - replyMode not NULL: waits up to rcvTimeout for the callout's reply,
//   without running the sender's run loop; on kCFMessagePortSuccess the
//   caller owns *returnData (NULL when the callout answered NULL). When the
//   port is served by the sender's own thread, the queue is served inline up
//   to and including this request, in order, so the request cannot
//   deadlock. A reply that comes after the wait ran out is dropped.
// - kCFMessagePortIsInvalid at once for an invalid port;
//   kCFMessagePortBecameInvalidError when the port (either end) is
//   invalidated while the sender waits; kCFMessagePortTransportError when
//   data is not a CFData.
//
// Lifetime: a local port stays alive while its run-loop source is in a run
// loop. Freeing a port invalidates it; invalidating a local port frees its
// name, invalidates its run-loop source, drops its queued messages and wakes
// every sender waiting on it. The invalidation callback runs once, on the
// thread that invalidates.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFData.h"
#include "platform/cf/CFRunLoop.h"
#include "platform/cf/CFString.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct __CFMessagePort* CFMessagePortRef;

enum {
  kCFMessagePortSuccess = 0,
  kCFMessagePortSendTimeout = -1,
  kCFMessagePortReceiveTimeout = -2,
  kCFMessagePortIsInvalid = -3,
  kCFMessagePortTransportError = -4,
  kCFMessagePortBecameInvalidError = -5
};

typedef struct {
  CFIndex version;
  void* info;
  const void* (*retain)(const void* info);
  void (*release)(const void* info);
  CFStringRef (*copyDescription)(const void* info);
} CFMessagePortContext;

// Serves one message on a local port. The returned data, if any, is the
// reply to a waiting sender; the port releases it.
typedef CFDataRef (*CFMessagePortCallBack)(CFMessagePortRef local, SInt32 msgid, CFDataRef data, void* info);
typedef void (*CFMessagePortInvalidationCallBack)(CFMessagePortRef ms, void* info);

CFTypeID CFMessagePortGetTypeID(void);

// NULL when name is taken by a valid local port (then *shouldFreeInfo is
// true: the port kept nothing of context). name may be NULL for a port
// nobody can find. context may be NULL.
CFMessagePortRef CFMessagePortCreateLocal(CFAllocatorRef allocator, CFStringRef name, CFMessagePortCallBack callout,
                                          CFMessagePortContext* context, Boolean* shouldFreeInfo);
// NULL when no valid local port has that name.
CFMessagePortRef CFMessagePortCreateRemote(CFAllocatorRef allocator, CFStringRef name);

Boolean CFMessagePortIsRemote(CFMessagePortRef ms);
// Borrowed; NULL for a port without a name.
CFStringRef CFMessagePortGetName(CFMessagePortRef ms);
// A remote port's context is all zeros.
void CFMessagePortGetContext(CFMessagePortRef ms, CFMessagePortContext* context);
void CFMessagePortInvalidate(CFMessagePortRef ms);
// A remote port is valid while it and its local port are.
Boolean CFMessagePortIsValid(CFMessagePortRef ms);
CFMessagePortInvalidationCallBack CFMessagePortGetInvalidationCallBack(CFMessagePortRef ms);
// Set on a port that is already invalid, the callback runs at once.
void CFMessagePortSetInvalidationCallBack(CFMessagePortRef ms, CFMessagePortInvalidationCallBack callout);

SInt32 CFMessagePortSendRequest(CFMessagePortRef remote, SInt32 msgid, CFDataRef data, CFTimeInterval sendTimeout,
                                CFTimeInterval rcvTimeout, CFStringRef replyMode, CFDataRef* returnData);

// The local port's run-loop source (the same one on every call, while it is
// valid; order is taken from the first call). NULL for a remote or invalid
// port.
CFRunLoopSourceRef CFMessagePortCreateRunLoopSource(CFAllocatorRef allocator, CFMessagePortRef local, CFIndex order);

#ifdef __cplusplus
}
#endif
