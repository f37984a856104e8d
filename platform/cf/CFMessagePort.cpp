// Message ports between the threads of this process.
//
// A local port and the remote ports made from it share one Endpoint: the
// queue of messages, the reply slots of the senders that wait, and the
// run loops that serve the port. The endpoint's mutex guards all of it; the
// port's callout always runs with no lock held.
//
// The local port's run-loop source is a version 0 source whose info is the
// port. Its schedule and cancel callouts count the run loops that hold it:
// while the count is above zero the port holds a reference to itself, so a
// port in a run loop stays alive even when its creator has released it.
//
// Process-wide state: the registry of local port names (see registry()).
#include "platform/cf/CFMessagePort.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/cf/Object.h"

namespace cf {
// A wait of this many seconds, clamped (CFRunLoop.cpp).
std::chrono::nanoseconds clampedSeconds(double seconds);
}  // namespace cf

namespace {

using DataRef = cf::Ref<const __CFData>;

// What a waiting sender receives. done is set once: by the reply, by the
// invalidation of the port, or by the sender giving up; whatever comes later
// is dropped.
struct Reply {
  bool done = false;
  SInt32 status = kCFMessagePortSuccess;
  DataRef data;
};

struct Message {
  SInt32 msgid = 0;
  DataRef data;
  std::shared_ptr<Reply> reply;  // NULL for a one-way message
};

struct Endpoint {
  std::mutex mutex;
  std::condition_variable replied;
  bool valid = true;
  bool named = false;
  std::string name;
  std::deque<Message> queue;
  __CFMessagePort* local = nullptr;          // the local port, while valid
  CFRunLoopSourceRef source = nullptr;       // its run-loop source, while the port holds it
  std::multiset<CFRunLoopRef> servingLoops;  // one entry per (run loop, mode) holding the source
};

// Process-wide: the valid local ports by name, guarded by mutex.
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<Endpoint>> ports;
};

Registry& registry() {
  static Registry r;
  return r;
}

DataRef copyData(CFDataRef data) {
  if (!data || CFGetTypeID(data) != CFDataGetTypeID()) return {};
  return DataRef::adopt(CFDataCreate(nullptr, CFDataGetBytePtr(data), CFDataGetLength(data)));
}

void invalidatePort(__CFMessagePort* port, bool dying);

}  // namespace

struct __CFMessagePort final : cf::Object {
  __CFMessagePort(bool isRemote, std::shared_ptr<Endpoint> ep, CFStringRef portName)
      : cf::Object(cf::kTypeIDMessagePort), remote(isRemote), endpoint(std::move(ep)),
        name(cf::Ref<const __CFString>::adopt(portName)) {}
  ~__CFMessagePort() override {
    invalidatePort(this, true);
    if (context.release && context.info) context.release(context.info);
  }
  std::string describe() const override {
    std::string text = cf::Object::describe();
    text += remote ? " remote" : " local";
    if (name) text += " " + cf::stringToUTF8(name.get());
    return text;
  }

  const bool remote;
  const std::shared_ptr<Endpoint> endpoint;
  const cf::Ref<const __CFString> name;
  CFMessagePortCallBack callout = nullptr;
  CFMessagePortContext context = {0, nullptr, nullptr, nullptr, nullptr};
  std::atomic<bool> invalidated{false};
  std::atomic<CFMessagePortInvalidationCallBack> invalidationCallBack{nullptr};
  cf::Ref<__CFRunLoopSource> source;  // local ports: the run-loop source, once made
};

namespace {

using PortRef = cf::Ref<__CFMessagePort>;

__CFMessagePort* asPort(CFMessagePortRef ms) {
  if (!cf::isType(ms, cf::kTypeIDMessagePort)) return nullptr;
  return ms;
}

void unregisterName(const std::shared_ptr<Endpoint>& ep) {
  if (!ep->named) return;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.ports.find(ep->name);
  if (it == r.ports.end()) return;
  std::shared_ptr<Endpoint> current = it->second.lock();
  if (!current || current == ep) r.ports.erase(it);
}

void invalidatePort(__CFMessagePort* port, bool dying) {
  if (port->invalidated.exchange(true)) return;
  PortRef hold;
  if (!dying) hold = PortRef::retain(port);
  const std::shared_ptr<Endpoint>& ep = port->endpoint;
  std::deque<Message> dropped;
  {
    std::lock_guard<std::mutex> lock(ep->mutex);
    if (!port->remote) {
      ep->valid = false;
      ep->local = nullptr;
      ep->source = nullptr;
      for (auto& m : ep->queue) {
        if (m.reply && !m.reply->done) {
          m.reply->done = true;
          m.reply->status = kCFMessagePortBecameInvalidError;
        }
      }
      dropped.swap(ep->queue);
    }
    ep->replied.notify_all();
  }
  if (!port->remote) {
    unregisterName(ep);
    if (port->source) CFRunLoopSourceInvalidate(port->source.get());
    port->source = {};
  }
  dropped.clear();
  if (CFMessagePortInvalidationCallBack cb = port->invalidationCallBack.load()) cb(port, port->context.info);
}

// Serves the oldest message of a local port's queue; false when there was
// none. The caller keeps port alive.
bool serveOne(__CFMessagePort* port) {
  Endpoint& ep = *port->endpoint;
  Message msg;
  {
    std::lock_guard<std::mutex> lock(ep.mutex);
    if (!ep.valid || ep.queue.empty()) return false;
    msg = std::move(ep.queue.front());
    ep.queue.pop_front();
  }
  CFDataRef answer = port->callout ? port->callout(port, msg.msgid, msg.data.get(), port->context.info) : nullptr;
  DataRef owned = DataRef::adopt(answer);
  std::lock_guard<std::mutex> lock(ep.mutex);
  if (msg.reply && !msg.reply->done) {
    msg.reply->done = true;
    if (ep.valid) {
      msg.reply->data = copyData(answer);
      msg.reply->status = kCFMessagePortSuccess;
    } else {
      msg.reply->status = kCFMessagePortBecameInvalidError;
    }
    ep.replied.notify_all();
  }
  // The source is served one message per perform; signal it for the rest.
  if (ep.valid && !ep.queue.empty() && ep.source) CFRunLoopSourceSignal(ep.source);
  return true;
}

bool isQueued(const Endpoint& ep, const std::shared_ptr<Reply>& slot) {
  return std::any_of(ep.queue.begin(), ep.queue.end(), [&](const Message& m) { return m.reply == slot; });
}

// When the port is served by this thread's run loop, nobody else would serve
// the request while its sender waits: serve the queue here, in order, up to
// and including the request.
void serveInline(Endpoint& ep, const std::shared_ptr<Reply>& slot) {
  CFRunLoopRef here = CFRunLoopGetCurrent();
  PortRef local;
  {
    std::lock_guard<std::mutex> lock(ep.mutex);
    if (!ep.valid || !ep.local || ep.servingLoops.count(here) == 0) return;
    local = PortRef::retain(ep.local);  // alive: its source is in a run loop
  }
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(ep.mutex);
      if (slot->done || !ep.valid || !isQueued(ep, slot)) return;
    }
    serveOne(local.get());
  }
}

// Source callouts of a local port; info is the port.
void portSchedule(void* info, CFRunLoopRef rl, CFStringRef) {
  auto* port = static_cast<__CFMessagePort*>(info);
  bool first;
  {
    std::lock_guard<std::mutex> lock(port->endpoint->mutex);
    first = port->endpoint->servingLoops.empty();
    port->endpoint->servingLoops.insert(rl);
  }
  if (first) CFRetain(port);
}

void portCancel(void* info, CFRunLoopRef rl, CFStringRef) {
  auto* port = static_cast<__CFMessagePort*>(info);
  bool last = false;
  {
    std::lock_guard<std::mutex> lock(port->endpoint->mutex);
    auto& loops = port->endpoint->servingLoops;
    auto it = loops.find(rl);
    if (it != loops.end()) {
      loops.erase(it);
      last = loops.empty();
    }
  }
  if (last) CFRelease(port);
}

void portPerform(void* info) {
  PortRef hold = PortRef::retain(static_cast<__CFMessagePort*>(info));
  serveOne(hold.get());
}

}  // namespace

extern "C" {

CFTypeID CFMessagePortGetTypeID(void) { return cf::kTypeIDMessagePort; }

CFMessagePortRef CFMessagePortCreateLocal(CFAllocatorRef, CFStringRef name, CFMessagePortCallBack callout,
                                          CFMessagePortContext* context, Boolean* shouldFreeInfo) {
  if (shouldFreeInfo) *shouldFreeInfo = true;
  if (name && !cf::isType(name, CFStringGetTypeID())) return nullptr;
  auto ep = std::make_shared<Endpoint>();
  if (name) {
    ep->named = true;
    ep->name = cf::stringToUTF8(name);
  }
  PortRef port = PortRef::adopt(
      new __CFMessagePort(false, ep, name ? cf::createStringFromUTF8(ep->name) : nullptr));
  port.get()->callout = callout;
  ep->local = port.get();
  if (name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.ports.find(ep->name);
    if (it != r.ports.end()) {
      std::shared_ptr<Endpoint> other = it->second.lock();
      bool live = false;
      if (other) {
        std::lock_guard<std::mutex> otherLock(other->mutex);
        live = other->valid;
      }
      if (live) {
        // The new port never became valid: free it without a callback.
        port.get()->invalidated = true;
        ep->valid = false;
        ep->named = false;
        return nullptr;
      }
    }
    r.ports[ep->name] = ep;
  }
  if (context) {
    port.get()->context = *context;
    if (context->retain && context->info)
      port.get()->context.info = const_cast<void*>(context->retain(context->info));
  }
  if (shouldFreeInfo) *shouldFreeInfo = false;
  return port.release();
}

CFMessagePortRef CFMessagePortCreateRemote(CFAllocatorRef, CFStringRef name) {
  if (!cf::isType(name, CFStringGetTypeID())) return nullptr;
  std::string key = cf::stringToUTF8(name);
  std::shared_ptr<Endpoint> ep;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.ports.find(key);
    if (it == r.ports.end()) return nullptr;
    ep = it->second.lock();
    if (!ep) return nullptr;
    std::lock_guard<std::mutex> epLock(ep->mutex);
    if (!ep->valid) return nullptr;
  }
  return new __CFMessagePort(true, ep, cf::createStringFromUTF8(key));
}

Boolean CFMessagePortIsRemote(CFMessagePortRef ms) {
  __CFMessagePort* port = asPort(ms);
  return port && port->remote;
}

CFStringRef CFMessagePortGetName(CFMessagePortRef ms) {
  __CFMessagePort* port = asPort(ms);
  return port ? port->name.get() : nullptr;
}

void CFMessagePortGetContext(CFMessagePortRef ms, CFMessagePortContext* context) {
  __CFMessagePort* port = asPort(ms);
  if (!context) return;
  *context = {0, nullptr, nullptr, nullptr, nullptr};
  if (port && !port->remote) *context = port->context;
}

void CFMessagePortInvalidate(CFMessagePortRef ms) {
  if (__CFMessagePort* port = asPort(ms)) invalidatePort(port, false);
}

Boolean CFMessagePortIsValid(CFMessagePortRef ms) {
  __CFMessagePort* port = asPort(ms);
  if (!port || port->invalidated) return false;
  std::lock_guard<std::mutex> lock(port->endpoint->mutex);
  return port->endpoint->valid;
}

CFMessagePortInvalidationCallBack CFMessagePortGetInvalidationCallBack(CFMessagePortRef ms) {
  __CFMessagePort* port = asPort(ms);
  return port ? port->invalidationCallBack.load() : nullptr;
}

void CFMessagePortSetInvalidationCallBack(CFMessagePortRef ms, CFMessagePortInvalidationCallBack callout) {
  __CFMessagePort* port = asPort(ms);
  if (!port) return;
  port->invalidationCallBack = callout;
  if (callout && port->invalidated) callout(port, port->context.info);
}

SInt32 CFMessagePortSendRequest(CFMessagePortRef remote, SInt32 msgid, CFDataRef data, CFTimeInterval,
                                CFTimeInterval rcvTimeout, CFStringRef replyMode, CFDataRef* returnData) {
  if (returnData) *returnData = nullptr;
  __CFMessagePort* port = asPort(remote);
  if (!port) return kCFMessagePortIsInvalid;
  if (data && CFGetTypeID(data) != CFDataGetTypeID()) return kCFMessagePortTransportError;
  PortRef hold = PortRef::retain(port);
  const std::shared_ptr<Endpoint> ep = port->endpoint;
  Message msg;
  msg.msgid = msgid;
  msg.data = copyData(data);
  if (replyMode) msg.reply = std::make_shared<Reply>();
  const std::shared_ptr<Reply> slot = msg.reply;
  const auto deadline = std::chrono::steady_clock::now() + cf::clampedSeconds(rcvTimeout);
  {
    std::lock_guard<std::mutex> lock(ep->mutex);
    if (!ep->valid || port->invalidated) return kCFMessagePortIsInvalid;
    ep->queue.push_back(std::move(msg));
    if (ep->source) CFRunLoopSourceSignal(ep->source);
  }
  if (!slot) return kCFMessagePortSuccess;

  serveInline(*ep, slot);
  std::unique_lock<std::mutex> lock(ep->mutex);
  ep->replied.wait_until(lock, deadline, [&] { return slot->done || !ep->valid || port->invalidated; });
  if (!slot->done) {
    slot->done = true;  // a reply that comes later is dropped
    slot->status = (!ep->valid || port->invalidated) ? kCFMessagePortBecameInvalidError
                                                     : kCFMessagePortReceiveTimeout;
  }
  if (slot->status == kCFMessagePortSuccess && returnData) *returnData = slot->data.release();
  return slot->status;
}

CFRunLoopSourceRef CFMessagePortCreateRunLoopSource(CFAllocatorRef, CFMessagePortRef local, CFIndex order) {
  __CFMessagePort* port = asPort(local);
  if (!port || port->remote || port->invalidated) return nullptr;
  if (port->source && CFRunLoopSourceIsValid(port->source.get()))
    return static_cast<CFRunLoopSourceRef>(const_cast<void*>(CFRetain(port->source.get())));
  CFRunLoopSourceContext ctx = {0, port, nullptr, nullptr, nullptr, nullptr, nullptr,
                                portSchedule, portCancel, portPerform};
  cf::Ref<__CFRunLoopSource> source = cf::Ref<__CFRunLoopSource>::adopt(CFRunLoopSourceCreate(nullptr, order, &ctx));
  if (!source) return nullptr;
  bool queued;
  {
    std::lock_guard<std::mutex> lock(port->endpoint->mutex);
    port->endpoint->source = source.get();
    queued = !port->endpoint->queue.empty();
  }
  port->source = source;
  if (queued) CFRunLoopSourceSignal(source.get());
  return source.release();
}

}  // extern "C"
